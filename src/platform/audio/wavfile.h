// RIFF/WAVE recordings of mono PCM: reading the header of a file or a pipe,
// and writing a recording from raw sample bytes.
#pragma once

#include "platform/audio/audioformat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::audio {

struct WavInfo {
    AudioFormat format;
    std::uint64_t dataBytes = 0; // sample bytes in the data chunk (clamped to the file where it can be told)
    bool untilEof = false;       // the header gives no length: read samples until end of file
};

// Reads the header up to the first sample and leaves f there. Never seeks
// backwards unless the stream is a seekable file, so a pipe works too.
// On failure returns false with a message for the user in error.
bool readWavHeader(std::FILE* f, WavInfo& info, std::string& error);

// A complete file image: the 44-byte header, the samples, a pad byte if odd.
std::vector<std::uint8_t> encodeWav(const std::uint8_t* sampleBytes, std::size_t n, const AudioFormat& format);

// Writes a recording; false when the file cannot be written.
bool writeWavFile(const std::string& path, const std::uint8_t* sampleBytes, std::size_t n, const AudioFormat& format);

} // namespace platform::audio
