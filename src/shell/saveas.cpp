#include <QFileDialog>

#include "dialogs/printing.h"
#include "picture/bmpwrite.h"
#include "platform/desktop.h"
#include "platform/messaging.h"
#include "platform/window.h"
#include "records/faxdata.h"
#include "records/globals.h"
#include "records/strings.h"
#include "shell/saveas.h"

using namespace platform;

void SaveAs(WINDATA* pvw)
{
    char proposed[600];
    std::snprintf(proposed, sizeof proposed, "%s/%s", pvw->szShowPath, pvw->szLongFName);
    Frame* frame = frameOf(pvw->hwndMain);
    const QString chosen = QFileDialog::getSaveFileName(frame, "Save as", QString::fromLocal8Bit(proposed));
    if (chosen.isEmpty())
        return;
    setPointer(pvw->hwndMain, Pointer::Wait);
    if (chosen.endsWith(".pdf", Qt::CaseInsensitive)) {
        // A page as Print makes it, for those without a printer.
        const bool written = PrintFaxToFile(pvw, chosen);
        setPointer(pvw->hwndMain, Pointer::Default);
        if (!written)
            showErrorBox(pvw->hwndMain, LoadString(IDS_UNABLE_TO_PRINT), "The PDF file could not be written");
        return;
    }
    std::mutex* exclusion = &PictureExclusion(pvw);
    const QByteArray name = chosen.toLocal8Bit();
    if (name == proposed && pvw->po) {
        char full[600];
        std::snprintf(full, sizeof full, "%s/%s", pvw->szShowPath, pvw->szFName);
        WriteBmp(nullptr, full, pvw->szLongFName, pvw, windowPoster(), exclusion);
    } else {
        WriteBmp(nullptr, name.constData(), nullptr, pvw, windowPoster(), exclusion);
    }
    setPointer(pvw->hwndMain, Pointer::Default);
}
