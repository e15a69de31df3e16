// korvanel-soakgen: a day of weather-fax reception on standard output, made
// as it is written (never a file on disk): a WAV stream of unknown length at
// 11025 samples per second, 8 bits, with a transmission of the test chart
// every 20 minutes and receiver noise between them.
//
//   korvanel-soakgen [--hours H] [--period-minutes M] | korvanel --input - --auto --exit-at-end
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "modulator/wefax.h"

namespace {

constexpr int kRate = 11025;

// Receiver noise between transmissions: a sum of uniform draws (near
// Gaussian), well below the signal so it never looks like a start tone.
class Noise {
public:
    std::uint8_t next()
    {
        int sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += static_cast<int>(step() & 31);
        return static_cast<std::uint8_t>(128 + sum - 62);
    }

private:
    std::uint32_t step()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint32_t state_ = 2463534242u;
};

void WriteLe32(std::FILE* out, std::uint32_t v)
{
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    std::fwrite(b, 1, 4, out);
}

// A WAV header whose lengths say "until the end of the stream".
void WriteStreamHeader(std::FILE* out)
{
    std::fwrite("RIFF", 1, 4, out);
    WriteLe32(out, 0xFFFFFFFFu);
    std::fwrite("WAVEfmt ", 1, 8, out);
    WriteLe32(out, 16);
    const std::uint8_t fmt[4] = {1, 0, 1, 0}; // PCM, mono
    std::fwrite(fmt, 1, 4, out);
    WriteLe32(out, kRate);
    WriteLe32(out, kRate);
    const std::uint8_t align[4] = {1, 0, 8, 0}; // 1 byte per frame, 8 bits
    std::fwrite(align, 1, 4, out);
    std::fwrite("data", 1, 4, out);
    WriteLe32(out, 0xFFFFFFFFu);
}

} // namespace

int main(int argc, char** argv)
{
    double hours = 24, periodMinutes = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--hours") == 0)
            hours = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--period-minutes") == 0)
            periodMinutes = std::atof(argv[i + 1]);
    }
    if (argc % 2 == 0 || hours <= 0 || periodMinutes < 8) {
        std::fprintf(stderr, "Usage: korvanel-soakgen [--hours H] [--period-minutes M (at least 8)]\n");
        return 2;
    }
    // One transmission: the chart at the 1102 dots per line of a first run.
    modulator::WefaxParams p;
    p.sampleRate = kRate;
    p.bitsPerSample = 8;
    p.width = 1102;
    p.snrDb = 25;
    const auto chart = modulator::MakeTestChart(1102, 600);
    const std::vector<std::uint8_t> transmission = modulator::ToSampleBytes(modulator::ModulateWefax(chart, p), 8);
    const auto period = static_cast<std::uint64_t>(periodMinutes * 60 * kRate);
    const auto total = static_cast<std::uint64_t>(hours * 3600 * kRate);

    std::FILE* out = stdout;
    WriteStreamHeader(out);
    Noise noise;
    std::vector<std::uint8_t> block(1 << 16);
    for (std::uint64_t at = 0; at < total;) {
        const std::uint64_t inPeriod = at % period;
        std::size_t n = 0;
        if (inPeriod < transmission.size()) {
            n = static_cast<std::size_t>(std::min<std::uint64_t>(transmission.size() - inPeriod, total - at));
            if (std::fwrite(transmission.data() + inPeriod, 1, n, out) != n)
                return 1;
        } else {
            n = static_cast<std::size_t>(
                std::min<std::uint64_t>({std::uint64_t{block.size()}, period - inPeriod, total - at}));
            for (std::size_t i = 0; i < n; ++i)
                block[i] = noise.next();
            if (std::fwrite(block.data(), 1, n, out) != n)
                return 1; // the reader has gone
        }
        at += n;
    }
    return std::fflush(out) == 0 ? 0 : 1;
}
