#include <QImage>
#include <QRect>
#include <map>
#include <mutex>

#include "dialogs/printing.h"
#include "dialogs/printtarget.h"
#include "picture/printlayout.h"
#include "records/faxdata.h"
#include "records/globals.h"

namespace {

std::mutex targetsMutex;
std::map<const WINDATA*, PrintTarget> targets;

// The visible part of the picture, rows aptlSBase.y to aptlSMax.y and
// columns aptlSBase.x to aptlSMax.x, both ends included, top row first, as
// greys: index 0 white, so every grey count prints dark on light.
QImage CopyVisiblePart(const WINDATA* pvw)
{
    const platform::Bitmap* bm = pvw->hbm;
    if (!bm)
        return {};
    const int x0 = std::max(0, pvw->aptlSBase.x), y0 = std::max(0, pvw->aptlSBase.y);
    const int x1 = std::min(bm->width() - 1, pvw->aptlSMax.x), y1 = std::min(bm->height() - 1, pvw->aptlSMax.y);
    if (x1 < x0 || y1 < y0)
        return {};
    const unsigned greys = std::max<unsigned>(pvw->usColour, 2);
    QImage img(x1 - x0 + 1, y1 - y0 + 1, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (unsigned i = 0; i < greys && i < 256; ++i) {
        const int g = static_cast<int>(255 - (i * 255) / (greys - 1));
        table.push_back(qRgb(g, g, g));
    }
    img.setColorTable(table);
    for (int y = 0; y < img.height(); ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x)
            line[x] =
                static_cast<uchar>(std::min<unsigned>(static_cast<unsigned>(bm->pixel(x0 + x, y1 - y)), greys - 1));
    }
    return img;
}

bool PrintTo(WINDATA* pvw, const QString& queue, const QByteArray& properties, const QString& pdfFile)
{
    QImage picture;
    {
        std::lock_guard lock(PictureExclusion(pvw));
        picture = CopyVisiblePart(pvw);
    }
    if (picture.isNull())
        return false;
    // Scaled only while the window really shows the picture scaled.
    const bool scaled = pvw->fFit_Win && pvw->fFit_Control;
    const int cx = scaled ? pvw->aptlCSize.x : picture.width();
    const int cy = scaled ? pvw->aptlCSize.y : picture.height();
    const PrintTarget target = PrintTargetFor(pvw);
    platform::printer::Page page(queue, properties, pdfFile, "Weather Fax");
    const PrintPlacement at = PlacePicture(cx, cy, target.screenDotsPerMetreX, target.screenDotsPerMetreY, page.width(),
                                           page.height(), page.dotsPerMetreX(), page.dotsPerMetreY());
    return page.print(picture, QRect(at.left, at.top, at.width, at.height));
}

} // namespace

PrintTarget& PrintTargetFor(const WINDATA* pvw)
{
    std::lock_guard lock(targetsMutex);
    return targets[pvw];
}

void PrintFax(WINDATA* pvw)
{
    const PrintTarget target = PrintTargetFor(pvw);
    PrintTo(pvw, QString::fromLocal8Bit(px->szPreferredQueue), RememberedDriverData(), target.pdfFile);
}

bool PrintFaxToFile(WINDATA* pvw, const QString& pdfFile)
{
    return PrintTo(pvw, QString(), QByteArray(), pdfFile);
}
