#include "platform/audio/wavfile.h"

#include <array>
#include <cstring>

namespace platform::audio {

namespace {

const char* const kNotWav = "The file is not a WAV recording";
const char* const kTruncated = "The recording is truncated";
const char* const kNotMonoPcm = "The recording is not mono 8-bit or 16-bit PCM";

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// A format chunk larger than this is not a real one.
constexpr std::uint32_t kMaxFmtBytes = 1024;

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v)
{
    put16(p, static_cast<std::uint16_t>(v));
    put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

// Skips n bytes by reading them, which works on a pipe as on a file.
bool skipBytes(std::FILE* f, std::uint64_t n)
{
    std::array<char, 4096> buf;
    while (n > 0) {
        std::size_t want = n < buf.size() ? static_cast<std::size_t>(n) : buf.size();
        if (std::fread(buf.data(), 1, want, f) != want)
            return false;
        n -= want;
    }
    return true;
}

// Bytes from the current position to the end of the file, or -1 for a stream.
long long bytesLeft(std::FILE* f)
{
    long pos = std::ftell(f);
    if (pos < 0 || std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(f);
    std::fseek(f, pos, SEEK_SET);
    return end < pos ? -1 : end - pos;
}

bool parseFmt(const std::uint8_t* p, std::uint32_t size, AudioFormat& format, std::string& error)
{
    if (size < 16) {
        error = std::string(kNotWav) + " (its format chunk is too short)";
        return false;
    }
    std::uint16_t tag = le16(p);
    std::uint16_t channels = le16(p + 2);
    std::uint32_t rate = le32(p + 4);
    std::uint16_t bits = le16(p + 14);
    // The extensible header carries the real format code in its sub-format.
    if (tag == kFormatExtensible && size >= 40)
        tag = le16(p + 24);
    if (tag != kFormatPcm || channels != 1 || (bits != 8 && bits != 16)) {
        error = std::string(kNotMonoPcm) + " (";
        if (tag != kFormatPcm)
            error += "format code " + std::to_string(tag) + ", ";
        error += std::to_string(channels) + (channels == 1 ? " channel, " : " channels, ");
        error += std::to_string(bits) + " bits)";
        return false;
    }
    if (rate == 0) {
        error = std::string(kNotWav) + " (its sample rate is 0)";
        return false;
    }
    format.sampleRate = rate;
    format.bitsPerSample = bits;
    return true;
}

} // namespace

bool readWavHeader(std::FILE* f, WavInfo& info, std::string& error)
{
    std::uint8_t riff[12];
    std::size_t got = std::fread(riff, 1, sizeof riff, f);
    if (got < 4 || std::memcmp(riff, "RIFF", 4) != 0) {
        error = kNotWav;
        return false;
    }
    if (got < sizeof riff) {
        error = kTruncated;
        return false;
    }
    if (std::memcmp(riff + 8, "WAVE", 4) != 0) {
        error = kNotWav;
        return false;
    }

    bool haveFmt = false;
    long dataPos = -1; // a data chunk met before the format, in a seekable file
    std::uint32_t dataSize = 0;
    for (;;) {
        std::uint8_t head[8];
        if (std::fread(head, 1, sizeof head, f) != sizeof head) {
            error = std::string(kTruncated) + (haveFmt || dataPos >= 0 ? " (no samples found)" : "");
            return false;
        }
        std::uint32_t size = le32(head + 4);
        std::uint64_t padded = size + (size & 1u); // chunks are padded to even lengths
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size > kMaxFmtBytes) {
                error = std::string(kNotWav) + " (its format chunk is too long)";
                return false;
            }
            std::array<std::uint8_t, kMaxFmtBytes + 1> fmt{};
            if (std::fread(fmt.data(), 1, padded, f) != padded) {
                error = kTruncated;
                return false;
            }
            if (!parseFmt(fmt.data(), size, info.format, error))
                return false;
            haveFmt = true;
            if (dataPos >= 0) {
                std::fseek(f, dataPos, SEEK_SET);
                break;
            }
        } else if (std::memcmp(head, "data", 4) == 0) {
            dataSize = size;
            if (haveFmt)
                break;
            // Samples before their format: only a file lets us come back to them.
            dataPos = std::ftell(f);
            bool endless = size == 0 || size == 0xFFFFFFFFu;
            if (dataPos < 0 || endless || std::fseek(f, static_cast<long>(padded), SEEK_CUR) != 0) {
                error = std::string(kNotWav) + " (its samples come before their format)";
                return false;
            }
        } else if (!skipBytes(f, padded)) {
            error = kTruncated;
            return false;
        }
    }

    info.untilEof = dataSize == 0 || dataSize == 0xFFFFFFFFu;
    info.dataBytes = info.untilEof ? 0 : dataSize;
    if (!info.untilEof) {
        long long left = bytesLeft(f);
        if (left >= 0 && static_cast<std::uint64_t>(left) < info.dataBytes)
            info.dataBytes = static_cast<std::uint64_t>(left);
    }
    return true;
}

std::vector<std::uint8_t> encodeWav(const std::uint8_t* sampleBytes, std::size_t n, const AudioFormat& format)
{
    std::vector<std::uint8_t> out(44 + n + (n & 1u), 0);
    std::uint8_t* h = out.data();
    std::uint16_t blockAlign = static_cast<std::uint16_t>(format.bitsPerSample / 8u);
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, static_cast<std::uint32_t>(out.size() - 8));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, kFormatPcm);
    put16(h + 22, 1);
    put32(h + 24, format.sampleRate);
    put32(h + 28, format.sampleRate * blockAlign);
    put16(h + 32, blockAlign);
    put16(h + 34, format.bitsPerSample);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, static_cast<std::uint32_t>(n));
    if (n > 0)
        std::memcpy(h + 44, sampleBytes, n);
    return out;
}

bool writeWavFile(const std::string& path, const std::uint8_t* sampleBytes, std::size_t n, const AudioFormat& format)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // The header alone, then the samples straight from the caller's buffer.
    std::vector<std::uint8_t> header = encodeWav(nullptr, 0, format);
    put32(header.data() + 4, static_cast<std::uint32_t>(36 + n + (n & 1u)));
    put32(header.data() + 40, static_cast<std::uint32_t>(n));
    const std::uint8_t pad = 0;
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
              (n == 0 || std::fwrite(sampleBytes, 1, n, f) == n) && ((n & 1u) == 0 || std::fwrite(&pad, 1, 1, f) == 1);
    return std::fclose(f) == 0 && ok;
}

} // namespace platform::audio
