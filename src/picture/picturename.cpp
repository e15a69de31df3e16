#include "picture/picturename.h"

#include <cstdio>

void FormatPictureName(char* out, std::size_t size, std::time_t now, std::int32_t timeDif)
{
    const std::time_t t = now + timeDif;
    std::tm tm{};
    localtime_r(&t, &tm);
    std::snprintf(out, size, "FAX on %04d-%02d-%02d at %02d-%02d%4s", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, ".BMP");
}

namespace {
std::time_t SystemClock()
{
    return std::time(nullptr);
}
PictureClockFn clockFn = &SystemClock;
} // namespace

void SetPictureClock(PictureClockFn clock)
{
    clockFn = clock ? clock : &SystemClock;
}

std::time_t PictureClock()
{
    return clockFn();
}
