#include "shell/options.h"

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
    if (o.exitAtEnd && o.input.empty() && !o.demo) {
        error = "--exit-at-end needs --input or --demo";
        return false;
    }
    return true;
}

const char* UsageText()
{
    return "Usage: korvanel [options]\n"
           "Receives weather-fax broadcasts from the sound card, a recording or standard input.\n"
           "\n"
           "  --input FILE     take the audio from a WAV file instead of the sound card\n"
           "  --input -        take the audio from standard input (WAV, or raw samples in\n"
           "                   the stored settings' format)\n"
           "  --realtime       read a file at its own sample rate, as a receiver would send it\n"
           "  --device NAME    the ALSA capture device (default: \"default\")\n"
           "  --auto           start in \"Auto sync & save\"\n"
           "  --exit-at-end    when the input ends, finish and save the picture, then close\n"
           "  --demo           receive the bundled sample recording and close at its end\n"
           "  --front-end FE   robust (noise, fading, offset; the default) or plain (the\n"
           "                   half-cycle demodulator) for this run\n"
           "  --help           show this text\n"
           "  --version        show the version\n"
           "\n"
           "Settings are kept in korvanel.ini and pictures in KORVEX/, both in the start\n"
           "directory (or, where it is not writable, in the user's configuration and\n"
           "pictures directories).\n";
}
