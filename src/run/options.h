// The command line of the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Options {
    std::string input; // WAV file, "-" for standard input, empty: the sound card
    std::string device = "default";
    bool realtime = false;
    bool autoMode = false;  // start in "Auto sync & save"
    bool exitAtEnd = false; // close when the input ends and the last picture is saved
    bool demo = false;
    std::string frontEnd;       // "robust" or "plain" for this run; empty: the stored choice
    std::uint32_t rawRate = 0;  // --raw: headerless samples at this rate, 0: not raw
    std::uint16_t rawBits = 16; // 16 (s16le) or 8 (u8)
    std::string outputDir;      // where received pictures go; empty: KORVEX
    std::string config;         // the settings file; empty: korvanel.ini
    bool help = false;
    bool version = false;
    std::vector<std::string> pictures; // files after the options: shown in a viewing window at start
};

// Parses argv; on a mistake returns false with error set. An argument that
// is not an option (or any after "--") names a picture; the files themselves
// are looked at when the program starts.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error);
const char* UsageText();
