#include "reception/timing.h"

#include "reception/robust.h"

#include <algorithm>
#include <cstring>

#include "platform/bitmap.h"
#include "records/globals.h"

void CalcSkewVars(WINDATA* /*pvw*/)
{
    FAXDATA& x = *px;
    const SAVDATA& s = *ps;
    // A zero line rate or line length (a bad setting) divides by one instead.
    const unsigned lpm = s.usLinesmin != 0 ? s.usLinesmin : 1u;
    const unsigned pels = s.usLinepels != 0 ? s.usLinepels : 1u;
    x.usSampline = static_cast<std::uint16_t>((static_cast<unsigned>(s.usSamprate) * 60u) / lpm);
    // What the integer division drops, in 1/usLinesmin sample per line; the
    // line end carries it so that a clean signal stays straight.
    x.intLineRemain = static_cast<std::int32_t>((static_cast<unsigned>(s.usSamprate) * 60u) % lpm);
    x.intLineRemainAdj = 0;
    if (s.sAdjDirection != 0) {
        const std::int32_t X = s.ptlSkew.x;
        const std::int32_t Y = s.ptlSkew.y;
        if (Y <= 0) {
            // No line span to spread a drift over: no correction at all.
            x.lSkewx = 0;
        } else if (Y < X) {
            x.usSampline = static_cast<std::uint16_t>(x.usSampline + (X / Y) * s.sAdjDirection);
            x.lSkewx = X % Y;
        } else {
            x.lSkewx = X;
        }
        if (x.lSkewx > 0) {
            x.usSkew = static_cast<std::uint16_t>(Y / x.lSkewx);
            x.usSkewRemain = static_cast<std::uint16_t>(Y % x.lSkewx);
        } else {
            // The whole samples per line cover the drift: no single-sample steps.
            x.usSkew = 0;
            x.usSkewRemain = 0;
        }
        x.intCcount = x.usSkew;
        x.intCcountAdj = 0;
    }
    x.usSamppel = static_cast<std::uint16_t>(x.usSampline / pels);
    x.usSamppelRemain = static_cast<std::uint16_t>(x.usSampline % pels);
    x.intScount = x.usSamppel;
    x.intScountAdj = 0;
    x.fChangeSkew = 0;
}

void ResetReceptionFirstHalf(WINDATA* pvw)
{
    FAXDATA& x = *px;
    const SAVDATA& s = *ps;
    x.sScaleFreq = 0;
    x.intSignalCnt = x.intStopCnt = x.intStartCnt = 0;
    x.usStopNum = static_cast<std::uint16_t>(810000u / (s.usLinesmin * 200u));
    x.usStartNum = static_cast<std::uint16_t>(540000u / (s.usLinesmin * 200u));
    x.intStopMin = s.usSamprate / 500;
    x.intStopMax = s.usSamprate / 400;
    x.intStartMin = s.usSamprate / 350;
    x.intStartMax = s.usSamprate / 250;
    x.dAvgSamp2 = x.dAvgSamp1 = x.dTotSamp = 0.0;
    x.intNumSamp = 0;
    std::fill(std::begin(x.aintSpectrum1), std::end(x.aintSpectrum1), 0);
    std::fill(std::begin(x.aintSpectrum2), std::end(x.aintSpectrum2), 0);
    x.dSample_1 = x.dSample_2 = 0.0;
    x.intTally = 0;
    x.cBorW = 0;
    x.dScale = s.usSamprate / 40.0;
    x.dRatio = pvw->usColour * 20.0 / 800.0;
    // Half the grey levels rounded down, as the plain demodulator has always taken it.
    x.dSubtr = (pvw->usColour / 2) + s.sCentreFreq * x.dRatio; // NOLINT(bugprone-integer-division)
    x.dFcnt = 0.0;
    x.flag = kPicture;
    if (s.usSampleBits == 16) {
        x.dHalfAmp = 32768.0;
        x.dZeroCentre = 0.0;
    } else {
        x.dHalfAmp = 128.0;
        x.dZeroCentre = 128.0;
    }
    ResetRobustFrontEnd(pvw);
}

std::size_t LineBufferBytes(const WINDATA* pvw)
{
    return (static_cast<std::size_t>(pvw->cBitCount) * pvw->usLinepels) / 8 + 1;
}

void FreeLineBuffers()
{
    delete[] px->pszBuffer;
    delete[] px->pszSaveBuffer;
    px->pszBuffer = nullptr;
    px->pszSaveBuffer = nullptr;
    px->cbLineBuffer = 0;
}

void ResetReceptionSecondHalf(WINDATA* pvw)
{
    FreeLineBuffers();
    const std::size_t bytes =
        std::max(LineBufferBytes(pvw), platform::Bitmap::rowBytesFor(pvw->usLinepels, pvw->cBitCount));
    px->pszBuffer = new std::uint8_t[bytes]();
    px->pszSaveBuffer = new std::uint8_t[bytes]();
    px->cbLineBuffer = bytes;
}
