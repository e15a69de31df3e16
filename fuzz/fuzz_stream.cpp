// The audio input takes WAV files and standard input from outside: whatever
// the bytes, opening either refuses them with a reason or gives a source
// whose format the receiver can follow and whose reads end.
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/audio/streamsource.h"

namespace {

using namespace platform::audio;

void Check(std::unique_ptr<AudioSource> source, const std::string& error)
{
    if (!source) {
        if (error.empty())
            __builtin_trap(); // a refusal always says why
        return;
    }
    const AudioFormat f = source->format();
    if ((f.bitsPerSample != 8 && f.bitsPerSample != 16) || f.sampleRate < kMinSampleRate ||
        f.sampleRate > kMaxSampleRate)
        __builtin_trap();
    std::uint8_t buf[4096];
    for (int i = 0; i < 1000 && !source->ended(); ++i)
        source->read(buf, sizeof buf);
    if (!source->ended())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("korvanel-fuzz", 0);
    if (fd < 0)
        return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    std::string error;
    // As a WAV file by its name, and as standard input (WAV or raw samples).
    Check(openWavFile("/proc/self/fd/" + std::to_string(fd), error), error);
    ::lseek(fd, 0, SEEK_SET);
    error.clear();
    Check(openStreamInput(fd, AudioFormat{11025, 8}, error), error);
    ::close(fd);
    return 0;
}
