// korvanel-sendfax: turns a picture, or our test chart, into a WAV recording
// of a weather-fax transmission. Exit 0 done, 1 a file failed, 2 bad usage.
#include "modulator/wefax.h"
#include "platform/audio/wavfile.h"
#include "sendfax_picture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

const char* const kUsage = "Usage: korvanel-sendfax [options] (INPUT.png|INPUT.pgm|--chart) OUTPUT.wav\n"
                           "Makes a weather-fax recording: start tone, phasing, the picture, stop tone.\n"
                           "OUTPUT - writes the recording to standard output.\n"
                           "\n"
                           "  --rate R          samples per second: 11025, 22050 (default) or 44100\n"
                           "  --bits B          bits per sample: 8 or 16 (default)\n"
                           "  --lpm L           lines per minute: 60, 90 or 120 (default)\n"
                           "  --ioc I           index of cooperation: 576 (default) or 288\n"
                           "  --width N         pixels per line (default 1808 for IOC 576, 904 for IOC 288)\n"
                           "  --snr DB          add noise for this signal-to-noise ratio in 3 kHz\n"
                           "  --offset HZ       shift every tone by HZ\n"
                           "  --ppm PPM         sender clock error in parts per million; also --clock-ppm\n"
                           "  --passband LO:HI  limit the noise to a receiver's passband in Hz (e.g. 300:3300)\n"
                           "  --fading HZ       two paths fading with this Doppler spread (ITU-R F.1487:\n"
                           "                    0.5 moderate, 1 poor)\n"
                           "  --delay MS        the second path's delay with --fading (default 1; poor: 2)\n"
                           "  --noise-after-channel moderate|disturbed\n"
                           "                    the ITU-R F.1487 mid-latitude channel (0.5 Hz and 1 ms,\n"
                           "                    or 1 Hz and 2 ms), the noise of --snr added after it, in\n"
                           "                    the 300:3300 passband unless --passband says otherwise:\n"
                           "                    the noise stays while the signal fades\n"
                           "  --carrier HZ:DB   add a steady carrier at HZ, DB against the fax signal\n"
                           "  --silence S       seconds of silence before the first start tone\n"
                           "  --amplitude A     peak level, above 0 and at most 1 (default 0.7)\n"
                           "  --start S         seconds of start tone (default 5)\n"
                           "  --phasing N       phasing lines, 0 or more (default 20); also --phasing-lines\n"
                           "  --phasing-pulse P where the white pulse lies: end (of the line, default) or\n"
                           "                    centred (on the line start)\n"
                           "  --apt-form F      start and stop as the black/white alternation (default)\n"
                           "                    or as plain audio tones (tone)\n"
                           "  --skip-seconds S  join the transmission S seconds after its start tone began\n"
                           "  --interference K  add a carrier, rtty (170 Hz shift, 50 baud) or speech\n"
                           "                    (noise bursts in 300-3000 Hz); with only an output file,\n"
                           "                    the recording holds nothing else\n"
                           "  --interference-hz HZ     centre of the carrier or RTTY (default 2210)\n"
                           "  --interference-level A   its peak level (default 0.35)\n"
                           "  --interference-seconds S its length alone (default 60)\n"
                           "  --stop S          seconds of stop tone (default 5)\n"
                           "  --tail S          seconds of black after the stop tone (default 1)\n"
                           "  --seed N          noise seed (default 1)\n"
                           "  --repeat N        send the picture N times back to back (default 1)\n"
                           "  --chart           send the test chart instead of a picture\n"
                           "  --detail-chart    send the detail chart (1- and 2-dot gratings, thin lines,\n"
                           "                    small text; made for 120 lpm) instead of a picture\n"
                           "  --raw             write the samples alone, with no WAV header, as an SDR\n"
                           "                    program sends them\n"
                           "  --chart-height H  rows of the test chart (default 600)\n"
                           "  --chart-pgm FILE  also write the chart as a PGM picture\n"
                           "  --help            show this text\n";

constexpr std::size_t kMaxSeconds = 3600;

struct Options {
    modulator::WefaxParams params;
    bool chart = false, detail = false;
    std::string preset;
    bool raw = false;
    int chartHeight = 600;
    int repeat = 1;
    std::string chartPgm, input, output;
    bool interference = false, interferenceOnly = false;
    modulator::Interference kind = modulator::Interference::kCarrier;
    double interferenceHz = 2210, interferenceLevel = 0.35, interferenceSeconds = 60;
};

int usageError(const std::string& message)
{
    std::fprintf(stderr, "korvanel-sendfax: %s\nTry 'korvanel-sendfax --help'.\n", message.c_str());
    return 2;
}

bool toInt(const std::string& s, int& v)
{
    errno = 0;
    char* end = nullptr;
    long x = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || errno != 0 || x < -1000000000L || x > 1000000000L)
        return false;
    v = static_cast<int>(x);
    return true;
}

bool toDouble(const std::string& s, double& v)
{
    errno = 0;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && errno == 0;
}

// Parses the command line; an empty result means success.
std::string parse(int argc, char** argv, Options& o, bool& help)
{
    modulator::WefaxParams& p = o.params;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        if (arg == "--help" || arg == "-h") {
            help = true;
            return {};
        }
        if (arg == "--chart" || arg == "--raw" || arg == "--detail-chart") {
            (arg == "--chart" ? o.chart : arg == "--raw" ? o.raw : o.detail) = true;
            continue;
        }
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            files.push_back(arg);
            continue;
        }
        std::size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return "The option " + arg + " needs a value";
        }
        const std::string bad = "The option " + arg + " does not take '" + value + "'";
        int* intField = arg == "--rate"            ? &p.sampleRate
                        : arg == "--bits"          ? &p.bitsPerSample
                        : arg == "--lpm"           ? &p.linesPerMinute
                        : arg == "--ioc"           ? &p.ioc
                        : arg == "--width"         ? &p.width
                        : arg == "--phasing"       ? &p.phasingLines
                        : arg == "--phasing-lines" ? &p.phasingLines
                        : arg == "--repeat"        ? &o.repeat
                        : arg == "--chart-height"  ? &o.chartHeight
                                                   : nullptr;
        double* doubleField = arg == "--snr"                    ? &p.snrDb
                              : arg == "--offset"               ? &p.freqOffsetHz
                              : arg == "--ppm"                  ? &p.clockPpm
                              : arg == "--clock-ppm"            ? &p.clockPpm
                              : arg == "--skip-seconds"         ? &p.skipSeconds
                              : arg == "--interference-hz"      ? &o.interferenceHz
                              : arg == "--interference-level"   ? &o.interferenceLevel
                              : arg == "--interference-seconds" ? &o.interferenceSeconds
                              : arg == "--silence"              ? &p.leadingSilenceSeconds
                              : arg == "--amplitude"            ? &p.amplitude
                              : arg == "--start"                ? &p.startSeconds
                              : arg == "--stop"                 ? &p.stopSeconds
                              : arg == "--tail"                 ? &p.tailSeconds
                              : arg == "--fading"               ? &p.fadingHz
                              : arg == "--delay"                ? &p.delayMs
                                                                : nullptr;
        if (intField) {
            if (!toInt(value, *intField))
                return bad;
        } else if (doubleField) {
            if (!toDouble(value, *doubleField))
                return bad;
        } else if (arg == "--seed") {
            int seed = 0;
            if (!toInt(value, seed) || seed < 0)
                return bad;
            p.seed = static_cast<std::uint32_t>(seed);
        } else if (arg == "--passband") {
            const std::size_t colon = value.find(':');
            if (colon == std::string::npos || !toDouble(value.substr(0, colon), p.passbandLoHz) ||
                !toDouble(value.substr(colon + 1), p.passbandHiHz))
                return bad;
        } else if (arg == "--noise-after-channel") {
            if (!modulator::HfChannelPreset(value, p.fadingHz, p.delayMs))
                return "The option --noise-after-channel takes moderate or disturbed, not '" + value + "'";
            o.preset = value;
        } else if (arg == "--carrier") {
            const std::size_t colon = value.find(':');
            if (colon == std::string::npos || !toDouble(value.substr(0, colon), p.carrierHz) ||
                !toDouble(value.substr(colon + 1), p.carrierDb) || p.carrierHz <= 0)
                return bad;
        } else if (arg == "--apt-form") {
            if (value != "tone" && value != "alternation")
                return bad;
            p.toneApt = value == "tone";
        } else if (arg == "--phasing-pulse") {
            if (value != "end" && value != "centred" && value != "centered")
                return bad;
            p.centredPulse = value != "end";
        } else if (arg == "--interference") {
            if (!modulator::ParseInterference(value, o.kind))
                return bad;
            o.interference = true;
        } else if (arg == "--chart-pgm") {
            o.chartPgm = value;
        } else {
            return "Unknown option " + arg;
        }
    }
    if (o.chart && o.detail)
        return "Send --chart or --detail-chart, not both";
    const bool chart = o.chart || o.detail;
    if (o.interference && !(o.interferenceLevel > 0 && o.interferenceLevel <= 1))
        return "The interference level must be above 0 and at most 1";
    if (o.interference && !(o.interferenceSeconds > 0 && o.interferenceSeconds <= 3600))
        return "The interference alone lasts more than 0 and at most 3600 seconds";
    if (o.interference && !(o.interferenceHz >= 100 && o.interferenceHz <= 5000))
        return "The interference's centre must be 100 to 5000 Hz";
    // Interference alone: only an output file.
    o.interferenceOnly = o.interference && !chart && files.size() == 1;
    if (o.interferenceOnly) {
        o.output = files.back();
        return modulator::CheckWefaxParams(p);
    }
    if (files.size() != (chart ? 1u : 2u))
        return chart ? "Give one output file with --chart" : "Give an input picture and an output file";
    // The preset's fading is the one asked for; its noise is in a receiver's band.
    if (!o.preset.empty()) {
        modulator::HfChannelPreset(o.preset, p.fadingHz, p.delayMs);
        if (p.passbandLoHz == 0 && p.passbandHiHz == 0) {
            p.passbandLoHz = 300;
            p.passbandHiHz = 3300;
        }
    }
    if (!chart)
        o.input = files[0];
    o.output = files.back();
    if (o.repeat < 1 || o.repeat > 100)
        return "The picture can be sent 1 to 100 times";
    if (o.chartHeight < 1 || o.chartHeight > 20000)
        return "The chart must have 1 to 20000 rows";
    if (!o.chartPgm.empty() && !chart)
        return "--chart-pgm needs --chart";
    return modulator::CheckWefaxParams(p);
}

int Write(const Options& o, const std::vector<float>& samples);

} // namespace

int main(int argc, char** argv)
{
    Options o;
    bool help = false;
    std::string error = parse(argc, argv, o, help);
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!error.empty())
        return usageError(error);

    std::vector<float> samples;
    if (o.interferenceOnly) {
        samples = modulator::MakeInterference(o.kind, o.interferenceSeconds, o.params.sampleRate, o.interferenceHz,
                                              o.interferenceLevel, o.params.seed);
        return Write(o, samples);
    }
    modulator::GreyImage picture;
    if (o.chart || o.detail) {
        const int width = modulator::LineWidth(o.params);
        picture = o.detail ? modulator::MakeDetailChart(width, o.chartHeight)
                           : modulator::MakeTestChart(width, o.chartHeight);
        if (!o.chartPgm.empty() && !modulator::WritePgm(o.chartPgm, picture)) {
            std::fprintf(stderr, "korvanel-sendfax: Cannot write the chart %s\n", o.chartPgm.c_str());
            return 1;
        }
    } else if (!LoadPicture(o.input, picture, error)) {
        std::fprintf(stderr, "korvanel-sendfax: %s\n", error.c_str());
        return 1;
    }

    std::vector<modulator::GreyImage> pictures(static_cast<std::size_t>(o.repeat), picture);
    // All samples are held in memory: an hour is plenty for any test or demo.
    if (modulator::PlanWefax(pictures, o.params).back().end > kMaxSeconds * o.params.sampleRate)
        return usageError("The recording would last more than an hour: send fewer or smaller pictures");
    try {
        samples = modulator::ModulateWefax(pictures, o.params);
        if (o.interference) {
            const auto extra = modulator::MakeInterference(
                o.kind, static_cast<double>(samples.size()) / o.params.sampleRate, o.params.sampleRate,
                o.interferenceHz, o.interferenceLevel, o.params.seed + 1);
            for (std::size_t i = 0; i < samples.size() && i < extra.size(); ++i)
                samples[i] = std::clamp(samples[i] + extra[i], -1.0f, 1.0f);
        }
    } catch (const std::bad_alloc&) {
        std::fputs("korvanel-sendfax: Not enough memory for the recording\n", stderr);
        return 1;
    }
    return Write(o, samples);
}

namespace {

int Write(const Options& o, const std::vector<float>& samples)
{
    const std::vector<std::uint8_t> bytes = modulator::ToSampleBytes(samples, o.params.bitsPerSample);
    platform::audio::AudioFormat format{static_cast<std::uint32_t>(o.params.sampleRate),
                                        static_cast<std::uint16_t>(o.params.bitsPerSample)};
    bool written;
    if (o.raw) {
        std::FILE* out = o.output == "-" ? stdout : std::fopen(o.output.c_str(), "wb");
        written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
        if (out && out != stdout && std::fclose(out) != 0)
            written = false;
    } else if (o.output == "-") {
        std::vector<std::uint8_t> wav = platform::audio::encodeWav(bytes.data(), bytes.size(), format);
        written = std::fwrite(wav.data(), 1, wav.size(), stdout) == wav.size() && std::fflush(stdout) == 0;
    } else {
        written = platform::audio::writeWavFile(o.output, bytes.data(), bytes.size(), format);
    }
    if (!written) {
        std::fprintf(stderr, "korvanel-sendfax: Cannot write the recording %s\n", o.output.c_str());
        return 1;
    }
    return 0;
}

} // namespace
