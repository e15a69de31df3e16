// Save as: the file dialog on the window thread, then the writer.
#pragma once

#include "records/windata.h"

void SaveAs(WINDATA* pvw);
