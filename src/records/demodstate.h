// The demodulator's state word: what the pixel step does at the end of each
// pixel period. The numbers are those the window thread and the tone
// detector hand over; any other value leaves the pixel step idle.
#pragma once

#include <cstdint>

enum DemodState : std::int32_t {
    kIdle = 0,
    kStartSearchEntry = 1,     // resets the start-tone window, then searches
    kStartSearch = 2,          // counts start-tone periods per window
    kPhasingWaitWhite = 3,     // waits for three white half-cycles
    kPhasingWhite = 4,         // measures the white segment of a phasing line
    kPhasingBlack = 5,         // measures the black segment
    kPhasingWaitLineStart = 6, // the line starts at three black half-cycles
    kPictureEntry = 7,         // resets the stop-tone window, then as 8
    kPictureStopWatch = 8,     // picture, watching for the stop tone
    kPicture = 9,              // picture; ends at the last row
    kStartToneHeard = 10,      // waits for the window thread's answer
};
