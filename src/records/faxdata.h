// The reception record: one for the program (global px). The audio ring and
// its playlist, pixel and line timing, drift correction, tone counters, the
// demodulator's history and grey mapping, the histograms and the state word.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/audio/playlist.h"
#include "records/savdata.h"
#include "records/demodstate.h"

constexpr int kBins = 200; // histogram bins of 20 Hz: 0..3980 Hz

struct FAXDATA {
    std::int16_t sScaleFreq = 0;
    std::int16_t sWhiteFreq = 0;
    std::int16_t sBlackFreq = 0;
    double dHalfAmp = 0.0;
    double dZeroCentre = 0.0;
    char szPreferredQueue[64] = {};
    void* pDriverData = nullptr;
    char szDriverName[64] = {};
    std::uint16_t usAmpMixerID = 0;
    std::uint16_t usSamppel = 0;
    std::uint16_t usSamppelRemain = 0;
    std::int32_t lSkewx = 0;
    std::uint16_t usSkew = 0;
    std::uint16_t usSkewRemain = 0;
    std::uint16_t usSkewRcnt = 0;
    std::uint16_t usSampline = 0;
    std::int32_t intScount = 0;
    std::int32_t intScountAdj = 0;
    std::int32_t intCcount = 0;
    std::int32_t intCcountAdj = 0;
    std::uint32_t fChangeSkew = 0;
    std::atomic<std::uint16_t> usWaveDeviceId{0};
    alignas(16) std::uint8_t achDataBuffer[kBuffers][kBufferBytes] = {};
    PlaylistInstruction aplayList[kPlaylistSize];
    std::int32_t intSignalCnt = 0;
    std::int32_t intStopCnt = 0;
    std::int32_t intStartCnt = 0;
    std::int32_t intSampleCnt = 0;
    std::int32_t intStopMin = 0;
    std::int32_t intStopMax = 0;
    std::int32_t intStartMin = 0;
    std::int32_t intStartMax = 0;
    std::uint16_t usStopNum = 0;
    std::uint16_t usStartNum = 0;
    double dAvgSamp1 = 0.0;
    double dAvgSamp2 = 0.0;
    double dTotSamp = 0.0;
    std::int32_t intNumSamp = 0;
    std::int32_t aintSpectrum1[kBins] = {};
    std::int32_t aintSpectrum2[kBins] = {};
    std::int32_t aintTrackPulse[kBins] = {};
    double dSample = 0.0;
    double dSample_1 = 0.0;
    double dSample_2 = 0.0;
    std::uint32_t fIncrease = 0;
    std::atomic<std::uint32_t> fPositive{0};
    std::int32_t intTally = 0;
    std::uint8_t cBorW = 0;
    std::uint32_t ulMsgCount = 0;
    double dScale = 0.0;
    double dRatio = 0.0;
    double dSubtr = 0.0;
    std::uint8_t cShade = 0;
    double dFcnt = 0.0;
    std::atomic<DemodState> flag{kIdle}; // commands overwrite it
    std::uint8_t* pszBuffer = nullptr;
    std::uint8_t* pszSaveBuffer = nullptr;
    std::size_t cbLineBuffer = 0; // bytes allocated for each of the two line buffers
    PointL ptlSpectrumOrigin;

    // Extra samples owed per line by the integer division of usSampline,
    // carried like the drift correction so a clean signal stays straight.
    std::int32_t intLineRemain = 0;    // remainder (usSamprate*60) mod usLinesmin
    std::int32_t intLineRemainAdj = 0; // its accumulator, in units of 1/usLinesmin
};

// The reception exclusion: the processing of one audio buffer never overlaps
// the reset of the record, the painting or transforming of the main picture,
// or the spectrum window's painting and centre moves. Every party takes it.
std::mutex& ReceptionExclusion();
