// What the receiver knows about the quality of the picture in progress: filled
// by the front end while the picture arrives, read when it is saved (the
// metadata written beside the picture). A figure not measured stays NaN.
#pragma once

#include <cmath>
#include <ctime>
#include <vector>

struct PICTUREQUALITY {
    bool fPhasingFound = false;        // phasing completed (false: started by hand or forced)
    double dSnrDb = NAN;               // estimated signal-to-noise ratio, dB in 3 kHz
    double dSlantPer100 = NAN;         // slant corrected, dots per 100 lines
    double dWhiteHz = NAN;             // measured white tone
    double dBlackHz = NAN;             // measured black tone
    double dStartToneHz = NAN;         // start tone heard (300 for IOC 576, 675 for IOC 288)
    double dSlantResidualPer100 = NAN; // slant still seen in the picture's last rows, dots per 100 lines
    unsigned usLinesMin = 0;           // line rate received; 0: the setting's
    bool fLineRateDetected = false;    // that rate was found from the phasing lines
    double dBandwidthHz = NAN;         // width of the band demodulated about the centre, mean over the rows
    double dCarrierHz = NAN;           // a steady carrier found in the band and notched
    int lRowsRepaired = 0;             // rows with pixels estimated where the signal faded under the noise
    char szFrontEnd[16] = "plain";     // "plain" or "robust"
    std::time_t tStart = 0;            // when the picture began: the picture clock as it was named
    std::vector<double> snrRowsDb;     // SNR along the picture, a figure per band of rows
    unsigned snrRowsEvery = 0;         // rows in a band, 0: not measured
};

// The index of cooperation a start tone stands for: 675 Hz (288) or 300 Hz (576).
inline unsigned IocOfStartTone(double hz)
{
    return hz > 487.5 ? 288u : 576u;
}
