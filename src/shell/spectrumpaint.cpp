// Drawing the spectrum window and moving its centre line.
#include "shell/spectrumpaint.h"

#include <QFont>
#include <algorithm>
#include <mutex>

#include "records/globals.h"
#include "shell/spectrum.h"

namespace {

const QColor kDarkCyan(0, 128, 128);

// Rows are counted from the bottom of the client; Qt counts from the top.
int QtRow(int height, int row)
{
    return height - 1 - row;
}

} // namespace

SpectrumSnapshot TakeSpectrumSnapshot()
{
    SpectrumSnapshot s;
    std::lock_guard lock(ReceptionExclusion());
    std::copy(std::begin(px->aintSpectrum2), std::end(px->aintSpectrum2), s.bins);
    s.dAvgSamp2 = px->dAvgSamp2;
    s.dHalfAmp = px->dHalfAmp;
    s.sCentreFreq = ps->sCentreFreq;
    return s;
}

void PaintSpectrum(QPainter& p, int width, int height, const SpectrumSnapshot& s)
{
    const int right = width;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, width, height, Qt::white);

    // One bar per 20 Hz bin, the fullest reaching the right edge.
    const std::int32_t m = std::max(0, *std::max_element(std::begin(s.bins), std::end(s.bins)));
    if (m > 0) {
        p.setPen(Qt::black);
        for (int n = 0; n < kBins; ++n) {
            const std::int32_t c = s.bins[n];
            if (c > 0) {
                const int y = QtRow(height, n + 1);
                p.drawLine(20, y, 20 + static_cast<int>(static_cast<long long>(right - 20) * c / m), y);
            }
        }
    }

    // The input level: full width at full-scale average deviation.
    const double level = s.dHalfAmp > 0.0 ? (right - 20) * s.dAvgSamp2 / s.dHalfAmp + 20.0 : 20.0;
    const int x = static_cast<int>(std::clamp(level, 20.0, static_cast<double>(right)));
    p.setPen(kDarkCyan);
    p.setBrush(kDarkCyan);
    p.drawRect(QRect(QPoint(20, QtRow(height, 208)), QPoint(x, QtRow(height, 202))));

    QFont font("Helvetica");
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(0, QtRow(height, 201), "VOL");
    p.drawText(0, QtRow(height, 112), "2300");
    p.drawText(0, QtRow(height, 92), "1900");
    p.drawText(0, QtRow(height, 72), "1500");

    // The centre line, inverting what it crosses.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(kDarkCyan);
    const int y = QtRow(height, s.sCentreFreq + 1);
    p.drawLine(20, y, right, y);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void MoveCentre(const WINDATA* pvw, int d)
{
    std::lock_guard lock(ReceptionExclusion());
    const int centre = std::clamp(ps->sCentreFreq + d, 0, kBins - 1);
    ps->sCentreFreq = static_cast<std::int16_t>(centre);
    px->dSubtr = (pvw->usColour / 2) + ps->sCentreFreq * px->dRatio;
}
