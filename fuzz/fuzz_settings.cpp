// The settings loader takes a file from the start directory: whatever its
// bytes, reading it must give a record the program can run with, whose
// picture bitmap stays within the limits' bound, and writing it back must
// keep the file readable.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "records/limits.h"
#include "records/settingsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/korvanel-fuzz-" + std::to_string(::getpid()) + ".ini";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SAVDATA s{};
    LoadSettingsFile(path, s);
    // What the timing divides by must be usable, and the picture must fit.
    if (s.usLinesmin == 0 || s.usLinepels == 0 || s.usMaxlines == 0 || 2u * s.usMaxlines + 1u > 0xFFFFu ||
        (s.sAdjDirection != 0 && s.ptlSkew.y <= 0) ||
        PictureBitmapBytes(s.usLinepels, s.usMaxlines, s.usColour) > kMaxPictureBitmapBytes)
        __builtin_trap();
    SAVDATA again = s;
    if (RepairSettings(again))
        __builtin_trap(); // what loading gives needs no further mending
    if (!WriteSettingsFile({path, path}, s).empty())
        return 0;
    SAVDATA back{};
    const SettingsLoad reread = LoadSettingsFile(path, back);
    if (reread.defaults || !reread.problem.empty() || back.usLinepels != s.usLinepels)
        __builtin_trap();
    return 0;
}
