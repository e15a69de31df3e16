// The settings loader takes a file from the start directory: whatever its
// bytes, reading it must give a record the program can run with.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/profile.h"
#include "records/savdata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/korvanel-fuzz-" + std::to_string(::getpid()) + ".ini";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SAVDATA s{};
    const auto entry = platform::Profile::load(path).binary("KORVANEL", "PARMS");
    if (!entry || !LoadSettings(s, entry->data(), entry->size()))
        SetDefaultSettings(s);
    // What the timing divides by must be usable.
    if (s.usLinesmin == 0 || s.usLinepels == 0 || s.usMaxlines == 0 || 2u * s.usMaxlines + 1u > 0xFFFFu ||
        (s.sAdjDirection != 0 && s.ptlSkew.y <= 0))
        __builtin_trap();
    return 0;
}
