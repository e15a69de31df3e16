// The one table of limits for the settings the receiver runs with: loading
// the profile and the Set Parameters dialog both check against it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "records/savdata.h"

// A field whose value is either one of a list (`choices` not empty) or within
// lo..hi.
struct SettingLimit {
    const char* name; // as the user knows it: "Lines per minute"
    unsigned lo;
    unsigned hi;
    std::initializer_list<unsigned> choices;

    bool accepts(unsigned v) const
    {
        if (choices.size() != 0) {
            for (unsigned c : choices)
                if (v == c)
                    return true;
            return false;
        }
        return v >= lo && v <= hi;
    }
};

inline const SettingLimit kLinesPerMinute{"Lines per minute", 60, 120, {60, 90, 120}};
inline const SettingLimit kSampleRate{"Sample rate", 11025, 44100, {11025, 22050, 44100}};
inline const SettingLimit kSampleBits{"Sample width", 8, 16, {8, 16}};
inline const SettingLimit kGreyLevels{"Grey levels", 2, 256, {2, 16, 64, 128, 236, 256}};
inline const SettingLimit kDotsPerLine{"Dots per line", 1, 65535, {}};
// The bitmap is 2 * lines + 1 rows high and row numbers travel in 16-bit halves.
inline const SettingLimit kMaxLines{"Picture length", 1, 32767, {}};
