// The format of a stream of mono PCM samples.
#pragma once

#include <cstdint>

namespace platform::audio {

struct AudioFormat {
    std::uint32_t sampleRate = 22050; // samples per second
    std::uint16_t bitsPerSample = 8;  // 8 (unsigned) or 16 (signed little-endian)
};

inline std::uint32_t bytesPerSecond(const AudioFormat& f)
{
    return f.sampleRate * (f.bitsPerSample / 8u);
}

} // namespace platform::audio
