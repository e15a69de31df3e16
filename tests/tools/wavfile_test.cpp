// WAV header reading and writing: round trips, refused files, odd layouts,
// lengths that lie, and a pipe that cannot seek.
#include "platform/audio/wavfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using platform::audio::AudioFormat;
using platform::audio::WavInfo;
using Bytes = std::vector<std::uint8_t>;

namespace {

void add32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void add16(Bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

Bytes chunk(const char* id, const Bytes& body, std::uint32_t statedSize)
{
    Bytes b(id, id + 4);
    add32(b, statedSize);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1u)
        b.push_back(0);
    return b;
}
Bytes chunk(const char* id, const Bytes& body)
{
    return chunk(id, body, static_cast<std::uint32_t>(body.size()));
}

Bytes fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    Bytes b;
    add16(b, tag);
    add16(b, channels);
    add32(b, rate);
    add32(b, rate * channels * bits / 8);
    add16(b, static_cast<std::uint16_t>(channels * bits / 8));
    add16(b, bits);
    return b;
}

Bytes riff(const std::vector<Bytes>& chunks)
{
    Bytes b{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        b.insert(b.end(), c.begin(), c.end());
    std::uint32_t size = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &size, 4);
    return b;
}

std::FILE* fileOf(const Bytes& bytes)
{
    std::FILE* f = std::tmpfile();
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// A pipe holding the bytes, closed for writing: readable, not seekable.
std::FILE* pipeOf(const Bytes& bytes)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fds[1]);
    return fdopen(fds[0], "rb");
}

Bytes rest(std::FILE* f)
{
    Bytes out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

const Bytes kSamples{1, 2, 3, 4, 5, 6, 7};

} // namespace

TEST(WavFile, RoundTripThroughEncodeAndWrite)
{
    for (AudioFormat format : {AudioFormat{11025, 8}, AudioFormat{44100, 16}}) {
        Bytes image = platform::audio::encodeWav(kSamples.data(), kSamples.size(), format);
        EXPECT_EQ(image.size(), 44u + 8u); // seven bytes padded to eight

        std::string path = ::testing::TempDir() + "wavfile_roundtrip.wav";
        ASSERT_TRUE(platform::audio::writeWavFile(path, kSamples.data(), kSamples.size(), format));
        std::FILE* written = std::fopen(path.c_str(), "rb");
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(rest(written), image);
        std::fclose(written);

        for (std::FILE* f : {fileOf(image), pipeOf(image)}) {
            WavInfo info;
            std::string error;
            ASSERT_TRUE(platform::audio::readWavHeader(f, info, error)) << error;
            EXPECT_EQ(info.format.sampleRate, format.sampleRate);
            EXPECT_EQ(info.format.bitsPerSample, format.bitsPerSample);
            EXPECT_EQ(info.dataBytes, kSamples.size());
            EXPECT_FALSE(info.untilEof);
            Bytes data = rest(f);
            data.resize(kSamples.size());
            EXPECT_EQ(data, kSamples);
            std::fclose(f);
        }
    }
    EXPECT_FALSE(platform::audio::writeWavFile("/nonexistent-dir/x.wav", kSamples.data(), 1, AudioFormat{}));
}

TEST(WavFile, RefusesWithTheReason)
{
    const Bytes fmt = chunk("fmt ", fmtBody(1, 1, 22050, 16));
    const Bytes data = chunk("data", kSamples);
    Bytes wave = riff({fmt, data});
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "The file is not a WAV recording"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'},
         "The file is not a WAV recording"},
        {"riff not wave", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "The file is not a WAV recording"},
        {"stereo", riff({chunk("fmt ", fmtBody(1, 2, 22050, 16)), data}),
         "The recording is not mono 8-bit or 16-bit PCM (2 channels, 16 bits)"},
        {"24-bit", riff({chunk("fmt ", fmtBody(1, 1, 22050, 24)), data}),
         "The recording is not mono 8-bit or 16-bit PCM (1 channel, 24 bits)"},
        {"float", riff({chunk("fmt ", fmtBody(3, 1, 22050, 32)), data}),
         "The recording is not mono 8-bit or 16-bit PCM (format code 3, 1 channel, 32 bits)"},
        {"cut in RIFF header", Bytes(wave.begin(), wave.begin() + 10), "The recording is truncated"},
        {"cut in format", Bytes(wave.begin(), wave.begin() + 30), "The recording is truncated"},
        {"cut before data", Bytes(wave.begin(), wave.begin() + 36), "The recording is truncated (no samples found)"},
        {"short format", riff({chunk("fmt ", Bytes(10, 0)), data}),
         "The file is not a WAV recording (its format chunk is too short)"},
        {"rate 0", riff({chunk("fmt ", fmtBody(1, 1, 0, 8)), data}),
         "The file is not a WAV recording (its sample rate is 0)"},
    };
    for (const Case& c : cases) {
        std::FILE* f = fileOf(c.bytes);
        WavInfo info;
        std::string error;
        EXPECT_FALSE(platform::audio::readWavHeader(f, info, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        std::fclose(f);
    }
}

TEST(WavFile, FindsChunksInAnyOrder)
{
    const Bytes fmt = chunk("fmt ", fmtBody(1, 1, 11025, 8));
    const Bytes list = chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'x'}); // odd length, padded
    const Bytes fact = chunk("fact", Bytes{7, 0, 0, 0});
    const Bytes data = chunk("data", kSamples);
    Bytes extensible = fmtBody(0xFFFE, 1, 11025, 8);
    add16(extensible, 22);
    extensible.resize(extensible.size() + 6, 0);
    add16(extensible, 1); // sub-format: PCM
    extensible.resize(extensible.size() + 14, 0);

    struct Case {
        const char* name;
        Bytes bytes;
        bool pipeToo;
    } cases[] = {
        {"list first", riff({list, fmt, fact, data}), true},
        {"extensible format", riff({chunk("fmt ", extensible), data}), true},
        {"data before format", riff({list, data, fmt}), false},
    };
    for (const Case& c : cases) {
        std::vector<std::FILE*> files{fileOf(c.bytes)};
        if (c.pipeToo)
            files.push_back(pipeOf(c.bytes));
        for (std::FILE* f : files) {
            WavInfo info;
            std::string error;
            ASSERT_TRUE(platform::audio::readWavHeader(f, info, error)) << c.name << ": " << error;
            EXPECT_EQ(info.format.sampleRate, 11025u) << c.name;
            EXPECT_EQ(info.dataBytes, kSamples.size()) << c.name;
            Bytes got(kSamples.size());
            ASSERT_EQ(std::fread(got.data(), 1, got.size(), f), got.size()) << c.name;
            EXPECT_EQ(got, kSamples) << c.name;
            std::fclose(f);
        }
    }

    // A pipe cannot go back to samples that came before their format.
    std::FILE* p = pipeOf(riff({data, fmt}));
    WavInfo info;
    std::string error;
    EXPECT_FALSE(platform::audio::readWavHeader(p, info, error));
    EXPECT_EQ(error, "The file is not a WAV recording (its samples come before their format)");
    std::fclose(p);
}

TEST(WavFile, DataLengthsThatLie)
{
    const Bytes fmt = chunk("fmt ", fmtBody(1, 1, 22050, 16));
    struct Case {
        const char* name;
        std::uint32_t statedSize;
        bool pipe;
        std::uint64_t dataBytes;
        bool untilEof;
    } cases[] = {
        {"beyond the file end, clamped", 1000, false, 7, false},
        {"beyond the end of a pipe, as stated", 1000, true, 1000, false},
        {"streamed with all ones", 0xFFFFFFFFu, true, 0, true},
        {"streamed with zero", 0, false, 0, true},
    };
    for (const Case& c : cases) {
        Bytes bytes = riff({fmt, chunk("data", kSamples, c.statedSize)});
        bytes.pop_back(); // no pad byte: the file ends with the samples
        std::FILE* f = c.pipe ? pipeOf(bytes) : fileOf(bytes);
        WavInfo info;
        std::string error;
        ASSERT_TRUE(platform::audio::readWavHeader(f, info, error)) << c.name << ": " << error;
        EXPECT_EQ(info.dataBytes, c.dataBytes) << c.name;
        EXPECT_EQ(info.untilEof, c.untilEof) << c.name;
        EXPECT_EQ(rest(f), kSamples) << c.name;
        std::fclose(f);
    }
}
