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

// Line rates: the broadcasts use 60, 90, 120 and 240 lines per minute; the
// range leaves room on both sides. A line must also fit the 16-bit sample
// counters (rate x 60 / lines per minute at most 65535), checked apart.
inline const SettingLimit kLinesPerMinute{"Lines per minute", 15, 480, {}};
// Sample rates: what a sound card or a raw input can deliver and the
// receiver can follow, the same range as a raw input takes (8000 to 65535).
inline const SettingLimit kSampleRate{"Sample rate", 8000, 65535, {}};
inline const SettingLimit kSampleBits{"Sample width", 8, 16, {8, 16}};
inline const SettingLimit kGreyLevels{"Grey levels", 2, 256, {2, 16, 64, 128, 236, 256}};
// The centre between black and white, in 20 Hz units: 1000 to 2800 Hz. The
// tones sit 400 Hz either side of 1900 Hz, so this leaves 900 Hz for a
// receiver tuned off; further out no picture is ever told from the noise.
inline const SettingLimit kCentreFrequency{"Centre frequency (20 Hz units)", 50, 140, {}};
// Picture size: the bitmap is dots × (2 × lines + 1) pixels of up to 8 bits,
// so these two bound its memory. The widest real charts are sent at IOC 576,
// 1810 dots per line (IOC 288: 905); at 60 lines per minute a line lasts one
// second, in which the tones up to 2300 Hz give at most 4600 half-cycles, so
// more dots than about that only repeat values: 4096 is twice the widest
// chart. The longest real transmissions (satellite pictures, long charts)
// run about 20 minutes: 2400 lines at 120 per minute; 8000 lines is over an
// hour at 120 and over two at 60 per minute. Together at most 4096 × 16001
// bytes, 62.5 MB, where 65535 × 65535 would have been 4.3 GB.
inline const SettingLimit kDotsPerLine{"Dots per line", 100, 4096, {}};
inline const SettingLimit kMaxLines{"Picture length", 10, 8000, {}};

// Bytes of the picture bitmap for the given settings.
constexpr std::uint64_t PictureBitmapBytes(unsigned dots, unsigned lines, unsigned greys)
{
    const std::uint64_t bits = greys > 16 ? 8 : greys > 2 ? 4 : 1;
    return (bits * dots + 31) / 32 * 4 * (2ull * lines + 1);
}
// The most a picture bitmap may take under the limits above.
constexpr std::uint64_t kMaxPictureBitmapBytes = PictureBitmapBytes(4096, 8000, 256);
static_assert(kMaxPictureBitmapBytes <= (std::uint64_t{64} << 20));
