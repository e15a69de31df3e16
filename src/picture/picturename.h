// Names of received pictures: "FAX on YYYY-MM-DD at HH-MM.BMP" from the clock
// plus the settings' time difference, broken down as local time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// Writes the name for the calendar time `now` + `timeDif` seconds into out
// (at least 32 bytes).
void FormatPictureName(char* out, std::size_t size, std::time_t now, std::int32_t timeDif);

// The clock that names pictures: the system clock, or for a recording decoded
// from a file the time within the recording.
using PictureClockFn = std::time_t (*)();
void SetPictureClock(PictureClockFn clock);
std::time_t PictureClock();
