// korvanel-fidelity: the test chart sent through a table of channels with
// the modulator (korvanel-sendfax's own code), received by both front ends
// through the demodulator's one entry, and scored against what was sent:
// normalised cross-correlation after the best shift (64 greys, as
// received, not straightened), slant in dots per 100 lines, rows received.
// A benchmark run by hand; its table goes into README.md.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <random>
#include <string>

#include "modulator/channel.h"

#include "modulator/wefax.h"
#include "offline_receiver.h"

namespace {

enum class Chart { kTest, kDetail };

struct Case {
    const char* name = "";
    unsigned rate = 22050, lpm = 120;
    int ioc = 576;
    modulator::Conditions channel = {};
    Chart chart = Chart::kTest;
    // How the sender differs, and the receiver's line rate setting (0: the sender's).
    bool tone = false, centred = false;
    int phasing = 20;
    double skip = 0;
    unsigned setLpm = 0;
};

// Noise after an ITU-R F.1487 channel, in a receiver's band.
modulator::Conditions AfterChannel(const char* preset, double snr)
{
    modulator::Conditions c{.snr = snr, .passLo = 300, .passHi = 3300};
    modulator::HfChannelPreset(preset, c.fading, c.delay);
    return c;
}

constexpr modulator::Conditions k40Db{.snr = 40, .passLo = 300, .passHi = 3300};

const Case kCases[] = {
    {.name = "clean, 11025/s", .rate = 11025},
    {.name = "clean, 22050/s"},
    {.name = "clean, 44100/s", .rate = 44100},
    {.name = "clean, 60 lpm", .lpm = 60},
    {.name = "clean, 90 lpm", .lpm = 90},
    {.name = "clean, IOC 288", .ioc = 288},
    {.name = "20 dB, whole band", .channel = {.snr = 20}},
    {.name = "10 dB, whole band", .channel = {.snr = 10}},
    {.name = "10 dB, receiver band", .channel = {.snr = 10, .passLo = 300, .passHi = 3300}},
    {.name = "5 dB, whole band", .channel = {.snr = 5}},
    {.name = "5 dB, receiver band, 11025/s", .rate = 11025, .channel = {.snr = 5, .passLo = 300, .passHi = 3300}},
    {.name = "5 dB, receiver band, 22050/s", .channel = {.snr = 5, .passLo = 300, .passHi = 3300}},
    {.name = "0 dB, whole band", .channel = {.snr = 0}},
    {.name = "HF 10 dB, moderate (0.5 Hz, 1 ms)",
     .channel = {.snr = 10, .fading = 0.5, .delay = 1, .passLo = 300, .passHi = 3300}},
    {.name = "HF 5 dB, poor (1 Hz, 2 ms)",
     .channel = {.snr = 5, .fading = 1, .delay = 2, .passLo = 300, .passHi = 3300}},
    {.name = "tones 50 Hz high", .channel = {.offset = 50}},
    {.name = "tones 50 Hz low", .channel = {.offset = -50}},
    {.name = "tones 100 Hz high", .channel = {.offset = 100}},
    {.name = "tones 100 Hz low", .channel = {.offset = -100}},
    {.name = "sender clock +20 ppm", .channel = {.ppm = 20}},
    {.name = "sender clock +60 ppm", .channel = {.ppm = 60}},
    {.name = "sender clock -60 ppm", .channel = {.ppm = -60}},
    {.name = "detail, clean, 11025/s", .rate = 11025, .chart = Chart::kDetail},
    {.name = "detail, clean, 22050/s", .chart = Chart::kDetail},
    {.name = "detail, clean, 44100/s", .rate = 44100, .chart = Chart::kDetail},
    {.name = "detail, 40 dB, receiver band, 11025/s", .rate = 11025, .channel = k40Db, .chart = Chart::kDetail},
    {.name = "detail, 40 dB, receiver band, 22050/s", .channel = k40Db, .chart = Chart::kDetail},
    {.name = "detail, 40 dB, receiver band, 44100/s", .rate = 44100, .channel = k40Db, .chart = Chart::kDetail},
    {.name = "moderate 10 dB, noise after the channel", .channel = AfterChannel("moderate", 10)},
    {.name = "moderate 5 dB, noise after the channel", .channel = AfterChannel("moderate", 5)},
    {.name = "disturbed 10 dB, noise after the channel", .channel = AfterChannel("disturbed", 10)},
    {.name = "disturbed 5 dB, noise after the channel", .channel = AfterChannel("disturbed", 5)},
    {.name = "carrier 1900 Hz -6 dB", .channel = {.carrierHz = 1900, .carrierDb = -6}},
    {.name = "carrier 1200 Hz -3 dB", .channel = {.carrierHz = 1200, .carrierDb = -3}},
    {.name = "plain-tone start and stop, clean", .channel = {}, .tone = true},
    {.name = "plain-tone start and stop, 20 dB", .channel = {.snr = 20}, .tone = true},
    {.name = "plain-tone start and stop, 10 dB", .channel = {.snr = 10}, .tone = true},
    {.name = "60 lpm sent, receiver set for 120", .lpm = 60, .channel = {}, .setLpm = 120},
    {.name = "90 lpm sent, receiver set for 120", .lpm = 90, .channel = {}, .setLpm = 120},
    {.name = "120 lpm sent, receiver set for 60", .channel = {}, .setLpm = 60},
    {.name = "sender clock +100 ppm, 10 phasing lines", .channel = {.ppm = 100}, .phasing = 10},
    {.name = "sender clock -100 ppm, 10 phasing lines", .channel = {.ppm = -100}, .phasing = 10},
    {.name = "sender clock +250 ppm, 10 phasing lines", .channel = {.ppm = 250}, .phasing = 10},
    {.name = "sender clock -250 ppm, 10 phasing lines", .channel = {.ppm = -250}, .phasing = 10},
    {.name = "no phasing", .channel = {}, .phasing = 0},
    {.name = "no phasing, sender clock +250 ppm", .channel = {.ppm = 250}, .phasing = 0},
    {.name = "phasing pulse centred on the line start", .channel = {}, .centred = true},
    {.name = "joined 30 s after the start", .channel = {}, .skip = 30},
    {.name = "joined 30.37 s after the start, sender clock +250 ppm", .channel = {.ppm = 250}, .skip = 30.37},
};

// Minutes of signals that must start nothing: starts and pictures per front end.
void FalseStarts(double minutes)
{
    constexpr int kRate = 11025;
    const double seconds = minutes * 60.0;
    std::printf("| %.0f minutes of | plain: starts | pictures | robust: starts | pictures |\n", minutes);
    std::printf("|---|---|---|---|---|\n");
    const struct {
        const char* name;
        bool noise;
        modulator::Interference kind;
        double hz;
    } cases[] = {
        {"noise, receiver band", true, modulator::Interference::kCarrier, 0},
        {"carrier at 1900 Hz", false, modulator::Interference::kCarrier, 1900},
        {"carrier at 300 Hz", false, modulator::Interference::kCarrier, 300},
        {"RTTY at 2210 Hz", false, modulator::Interference::kRtty, 2210},
        {"speech-band noise bursts", false, modulator::Interference::kSpeech, 0},
    };
    for (const auto& c : cases) {
        std::vector<float> samples;
        if (c.noise) {
            // Loud and quiet minutes in turn.
            samples.assign(static_cast<std::size_t>(seconds * kRate), 0.0f);
            std::mt19937 rng(7);
            std::normal_distribution<float> gauss(0.0f, 0.25f);
            for (float& v : samples)
                v = gauss(rng);
            modulator::LimitToPassband(samples, kRate, 300, 3300);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] *= (i / (kRate * 60)) % 2 == 0 ? 1.0f : 0.05f;
        } else {
            samples = modulator::MakeInterference(c.kind, seconds, kRate, c.hz, 0.5, 3);
        }
        const auto bytes = modulator::ToSampleBytes(samples, 16);
        std::printf("| %s |", c.name);
        for (FrontEnd fe : {FrontEnd::kPlain, FrontEnd::kRobust}) {
            OfflineSetup setup;
            setup.rate = kRate;
            setup.frontEnd = fe;
            const OfflineResult got = ReceiveOffline(bytes, setup);
            std::printf(" %d | %d |", got.startTones, got.pictureStarts);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

void Usage()
{
    std::fputs("Usage: korvanel-fidelity [--rows N] [--only TEXT] [--pictures DIR] [--false-starts MINUTES]\n"
               "Sends the test chart through each channel of the table and prints, for the\n"
               "plain and robust front ends, the match with the chart (NCC), the slant in\n"
               "dots per 100 lines and the rows received, as a Markdown table; the robust\n"
               "front end's line rate (\"found\" when it came from the phasing) and how many\n"
               "dots its line start lies off the chart's. With --pictures, the chart sent and\n"
               "the pictures received go to DIR as PGM files named by the condition (sent,\n"
               "plain, robust). --false-starts runs that many minutes each of noise, carriers,\n"
               "RTTY and speech-band noise bursts instead and counts the start tones heard and\n"
               "pictures begun.\n",
               stdout);
}

// "detail, clean, 22050/s" -> "detail-clean-22050s".
std::string FileName(const char* name)
{
    std::string out;
    for (const char* p = name; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            out += *p;
        else if (!out.empty() && out.back() != '-' && *p != '/')
            out += '-';
    return out;
}

bool SavePicture(const std::string& path, const Plane& plane, double top)
{
    modulator::GreyImage g{plane.width, plane.height, {}};
    for (float v : plane.v)
        g.pixels.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0 / top), 0L, 255L)));
    return modulator::WritePgm(path, g);
}

} // namespace

int main(int argc, char** argv)
{
    int rows = 400;
    const char* only = nullptr;
    std::string pictures;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
            rows = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc) {
            pictures = argv[++i];
        } else if (std::strcmp(argv[i], "--false-starts") == 0 && i + 1 < argc) {
            const double minutes = std::atof(argv[++i]);
            if (!(minutes > 0 && minutes <= 60)) {
                std::fputs("korvanel-fidelity: --false-starts takes 0 to 60 minutes\n", stderr);
                return 2;
            }
            FalseStarts(minutes);
            return 0;
        } else {
            Usage();
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    if (rows < 20 || rows > 4000) {
        std::fputs("korvanel-fidelity: --rows takes 20 to 4000\n", stderr);
        return 2;
    }
    std::printf("| Condition | plain: NCC | slant | rows | robust: NCC | slant | rows | lpm | line start |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const Case& c : kCases) {
        if (only != nullptr && std::strstr(c.name, only) == nullptr)
            continue;
        modulator::WefaxParams p;
        p.sampleRate = static_cast<int>(c.rate);
        p.linesPerMinute = static_cast<int>(c.lpm);
        p.ioc = c.ioc;
        c.channel.applyTo(p);
        const int width = modulator::LineWidth(p);
        const auto chart =
            c.chart == Chart::kDetail ? modulator::MakeDetailChart(width, rows) : modulator::MakeTestChart(width, rows);
        p.toneApt = c.tone;
        p.centredPulse = c.centred;
        p.phasingLines = c.phasing;
        p.skipSeconds = c.skip;
        const auto bytes = modulator::ToSampleBytes(modulator::ModulateWefax(chart, p), 16);
        // Joined late: the picture by hand from the first sample, against the chart's rows still to come.
        const double lineSeconds = 60.0 / c.lpm;
        const int missed = std::clamp(
            static_cast<int>(std::lround((c.skip - p.startSeconds) / lineSeconds)) - c.phasing, 0, rows - 20);
        const Plane sent{chart.width, chart.height - missed,
                         std::vector<float>(chart.pixels.begin() + static_cast<std::ptrdiff_t>(missed) * chart.width,
                                            chart.pixels.end())};
        std::printf("| %s |", c.name);
        const std::string stem = pictures.empty() ? "" : pictures + "/" + FileName(c.name);
        if (!stem.empty() && !modulator::WritePgm(stem + "-sent.pgm", chart))
            std::fprintf(stderr, "korvanel-fidelity: cannot write %s-sent.pgm\n", stem.c_str());
        for (FrontEnd fe : {FrontEnd::kPlain, FrontEnd::kRobust}) {
            OfflineSetup setup;
            setup.rate = c.rate;
            setup.lpm = c.setLpm != 0 ? c.setLpm : c.lpm;
            setup.frontEnd = fe;
            setup.startNow = c.skip > 0;
            const OfflineResult got = ReceiveOffline(bytes, setup);
            if (got.rows <= 0) {
                std::printf(" no picture | – | 0 |");
                if (fe == FrontEnd::kRobust)
                    std::printf(" – | – |");
                continue;
            }
            const Fidelity f = Score(got, sent);
            const std::string file = stem + (fe == FrontEnd::kPlain ? "-plain.pgm" : "-robust.pgm");
            if (!stem.empty() && !SavePicture(file, got.picture, setup.colours - 1.0))
                std::fprintf(stderr, "korvanel-fidelity: cannot write %s\n", file.c_str());
            // A slant that rounds to nothing prints as 0.0, not -0.0.
            std::printf(" %.3f | %.1f | %d |", f.ncc, std::abs(f.slant) < 0.05 ? 0.0 : f.slant, got.rows);
            if (fe == FrontEnd::kRobust)
                std::printf(" %u%s | %+d |", got.lpm, got.lineRateDetected ? " found" : "", f.dx);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
