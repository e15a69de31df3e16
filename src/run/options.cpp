#include "run/options.h"

#include <charconv>
#include <cstdio>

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

bool ParseUtcTime(const std::string& text, std::time_t& t)
{
    std::tm tm{};
    char z = 0;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &z, &consumed) != 7 ||
        z != 'Z' || static_cast<std::size_t>(consumed) != text.size())
        return false;
    if (tm.tm_year < 1970 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60)
        return false;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    t = timegm(&tm);
    return true;
}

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
        // A value that may not be empty; `what` names it in the message.
        auto named = [&](std::string& out, const char* what) {
            if (!value(out))
                return false;
            if (out.empty()) {
                error = a + " needs " + what;
                return false;
            }
            return true;
        };
        // A value that is one of two words.
        auto oneOf = [&](std::string& out, const char* first, const char* second) {
            if (!value(out))
                return false;
            if (out != first && out != second) {
                error = a + " takes " + first + " or " + second + ", not " + out;
                return false;
            }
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
            if (!named(a == "--config" ? o.config : o.outputDir, "a name"))
                return false;
        } else if (a == "--stations" || a == "--station" || a == "--rig") {
            if (!named(a == "--stations" ? o.stations : a == "--station" ? o.station : o.rig, "a value"))
                return false;
        } else if (a == "--clock-start") {
            std::string when;
            if (!value(when))
                return false;
            if (!ParseUtcTime(when, o.clockStart)) {
                error = "--clock-start " + when + ": give a UTC time as 2026-12-16T17:58:00Z";
                return false;
            }
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--auto") {
            o.autoMode = true;
        } else if (a == "--exit-at-end") {
            o.exitAtEnd = true;
        } else if (a == "--front-end") {
            if (!oneOf(o.frontEnd, "robust", "plain"))
                return false;
        } else if (a == "--save-format") {
            if (!oneOf(o.saveFormat, "bmp", "png"))
                return false;
        } else if (a == "--reject-below") {
            std::string text;
            if (!value(text))
                return false;
            int v = -1;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 100) {
                error = "--reject-below takes a score from 0 to 100, not " + text;
                return false;
            }
            o.rejectBelow = v;
        } else if (a == "--list") {
            o.list = true;
        } else if (a == "--gallery") {
            if (!named(o.galleryDir, "a folder"))
                return false;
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
    if ((o.list || !o.galleryDir.empty()) && (o.demo || !o.input.empty() || o.autoMode)) {
        error = std::string(o.list ? "--list" : "--gallery") +
                " reads a picture folder and receives nothing: leave out " +
                (o.demo             ? "--demo"
                 : !o.input.empty() ? "--input"
                                    : "--auto");
        return false;
    }
    if (o.list && !o.galleryDir.empty()) {
        error = "--list and --gallery are run one at a time";
        return false;
    }
    if (o.demo && !o.input.empty()) {
        error = "--demo takes its own recording; leave out --input";
        return false;
    }
    if (o.rawRate && o.input.empty()) {
        error = "--raw describes the samples of --input: give --input - or --input FILE";
        return false;
    }
    if (!o.rig.empty() && o.stations.empty()) {
        error = "--rig retunes the receiver for the stations of a station file: give --stations FILE too";
        return false;
    }
    if (!o.station.empty() && o.stations.empty()) {
        error = "--station names a station of the station file: give --stations FILE too";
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
           "                     (receives in \"Auto sync & save\" also without --auto)\n"
           "  --output-dir DIR   save received pictures in DIR (made if missing)\n"
           "  --config FILE      keep the settings in FILE\n"
           "  --demo             receive the bundled sample recording and close at its end\n"
           "  --front-end FE     robust (noise, fading, offset; the default) or plain (the\n"
           "                     half-cycle demodulator) for this run\n"
           "  --save-format FMT  save received pictures as bmp (the default) or png this run\n"
           "  --reject-below N   pictures scored under N (0-100) are saved in rejected/\n"
           "  --list [FILTER]    print the pictures of the picture folder, newest first, one\n"
           "                     a line: start, score, station, title, lines per minute, IOC,\n"
           "                     dots, rows, front end, SNR, kept or rejected, path (tabs\n"
           "                     between). FILTER words: station=NAME day=YYYY-MM-DD\n"
           "                     since=YYYY-MM-DD min-score=N rejected=yes|no|all\n"
           "                     order=score|time\n"
           "  --gallery DIR      make the web gallery of the picture folder DIR again\n"
           "  --stations FILE    follow the stations and broadcast schedules of FILE: each\n"
           "                     picture is labelled with its station and chart title\n"
           "  --station NAME     receive this station of the file now (its settings and\n"
           "                     what its last picture taught), no schedule\n"
           "  --rig HOST:PORT    retune the receiver a minute before each slot through\n"
           "                     hamlib's network protocol (rigctld, Gqrx, SDR++)\n"
           "  --clock-start UTC  the schedule's clock starts at UTC (2026-12-16T17:58:00Z)\n"
           "                     and runs with the audio received (tests, demonstrations)\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "  --                 what follows names pictures, even when it begins with -\n"
           "\n"
           "Each picture saved is named on standard output, one full path a line, with\n"
           "NAME.json beside it describing the picture and its score; messages go to\n"
           "standard error. The picture folder keeps a catalogue (catalogue.sqlite) and a\n"
           "web gallery (gallery/index.html) of what was saved.\n"
           "Settings are kept in korvanel.ini and pictures in KORVEX/, both in the start\n"
           "directory (or, where it is not writable, in the user's configuration and\n"
           "pictures directories).\n"
           "\n"
           "Exit status: 0 done; 1 a picture or the settings could not be saved, or the\n"
           "input failed part-way; 2 a bad option, or an input, settings file or picture\n"
           "folder that cannot be used.\n";
}
