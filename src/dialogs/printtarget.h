// What the printer selection hands to PrintFax for one window besides the
// remembered queue: the PDF file when "PDF file" was chosen, and the
// screen's resolution, read on the window thread.
#pragma once

#include <QString>

#include "records/windata.h"

struct PrintTarget {
    QString pdfFile; // empty: the remembered queue
    double screenDotsPerMetreX = 96.0 / 0.0254;
    double screenDotsPerMetreY = 96.0 / 0.0254;
};

// The window's entry; stays at the same address for the whole run.
PrintTarget& PrintTargetFor(const WINDATA* pvw);
