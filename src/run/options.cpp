#include "run/options.h"

#include <charconv>

#include "platform/audio/streamsource.h"

namespace {

// "RATE[:FORMAT]", FORMAT s16le (the default, as SDR programs send) or u8.
bool ParseRaw(const std::string& text, Options& o, std::string& error)
{
    namespace audio = platform::audio;
    const std::size_t colon = text.find(':');
    const std::string rate = text.substr(0, colon);
    const std::string format = colon == std::string::npos ? "s16le" : text.substr(colon + 1);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(rate.data(), rate.data() + rate.size(), value);
    if (rate.empty() || ec != std::errc() || end != rate.data() + rate.size()) {
        error = "--raw " + text + ": give the sample rate as a number, e.g. --raw 11025 or --raw 22050:u8";
        return false;
    }
    if (value < audio::kMinSampleRate || value > audio::kMaxSampleRate) {
        error = "--raw " + text + ": the receiver takes " + std::to_string(audio::kMinSampleRate) + " to " +
                std::to_string(audio::kMaxSampleRate) +
                " samples per second (11025, 22050 and 44100 are usual); have the sending program resample";
        return false;
    }
    if (format == "s16le") {
        o.rawBits = 16;
    } else if (format == "u8") {
        o.rawBits = 8;
    } else {
        error = "--raw " + text + ": the sample format is s16le (signed 16-bit little-endian) or u8 (unsigned 8-bit)";
        return false;
    }
    o.rawRate = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A picture; "--" lets a name that begins with "-" through.
        if (optionsEnded || a.empty() || a[0] != '-') {
            o.pictures.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (a == "--input") {
            if (!value(o.input))
                return false;
        } else if (a == "--device") {
            if (!value(o.device))
                return false;
        } else if (a == "--raw") {
            std::string raw;
            if (!value(raw) || !ParseRaw(raw, o, error))
                return false;
        } else if (a == "--output-dir" || a == "--config") {
            std::string& out = a == "--config" ? o.config : o.outputDir;
            if (!value(out))
                return false;
            if (out.empty()) {
                error = a + " needs a name";
                return false;
            }
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--auto") {
            o.autoMode = true;
        } else if (a == "--exit-at-end") {
            o.exitAtEnd = true;
        } else if (a == "--front-end") {
            if (!value(o.frontEnd))
                return false;
            if (o.frontEnd != "robust" && o.frontEnd != "plain") {
                error = "--front-end takes robust or plain, not " + o.frontEnd;
                return false;
            }
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    if (o.demo && !o.input.empty()) {
        error = "--demo takes its own recording; leave out --input";
        return false;
    }
    if (o.rawRate && o.input.empty()) {
        error = "--raw describes the samples of --input: give --input - or --input FILE";
        return false;
    }
    if (o.exitAtEnd && o.input.empty() && !o.demo) {
        error = "--exit-at-end needs --input or --demo";
        return false;
    }
    return true;
}

const char* UsageText()
{
    return "Usage: korvanel [options] [PICTURE...]\n"
           "Receives weather-fax broadcasts from the sound card, a recording or standard input.\n"
           "Pictures named after the options (.BMP or .png files) open together in a viewing\n"
           "window as a slide show.\n"
           "\n"
           "  --input FILE       take the audio from a WAV file instead of the sound card\n"
           "  --input -          take the audio from standard input (WAV, or raw samples in\n"
           "                     the stored settings' format unless --raw says otherwise)\n"
           "  --raw RATE[:FMT]   the input is raw samples at RATE per second, FMT s16le\n"
           "                     (signed 16-bit little-endian, the default) or u8; the\n"
           "                     stored settings are left as they are\n"
           "  --realtime         read a file at its own sample rate, as a receiver would send it\n"
           "  --device NAME      the ALSA capture device (default: \"default\")\n"
           "  --auto             start in \"Auto sync & save\"\n"
           "  --exit-at-end      when the input ends, finish and save the picture, then close\n"
           "  --output-dir DIR   save received pictures in DIR (made if missing)\n"
           "  --config FILE      keep the settings in FILE\n"
           "  --demo             receive the bundled sample recording and close at its end\n"
           "  --front-end FE     robust (noise, fading, offset; the default) or plain (the\n"
           "                     half-cycle demodulator) for this run\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "  --                 what follows names pictures, even when it begins with -\n"
           "\n"
           "Each picture saved is named on standard output, one full path a line, with\n"
           "NAME.json beside it describing the picture; messages go to standard error.\n"
           "Settings are kept in korvanel.ini and pictures in KORVEX/, both in the start\n"
           "directory (or, where it is not writable, in the user's configuration and\n"
           "pictures directories).\n"
           "\n"
           "Exit status: 0 done; 1 a picture or the settings could not be saved, or the\n"
           "input failed part-way; 2 a bad option, or an input, settings file or picture\n"
           "folder that cannot be used.\n";
}
