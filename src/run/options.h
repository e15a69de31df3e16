// The command line of the program.
#pragma once

#include <cstdint>
#include <optional>
#include <ctime>
#include <string>
#include <vector>

struct Options {
    std::string input; // WAV file, "-" for standard input, empty: the sound card
    std::string device = "default";
    bool realtime = false;
    bool autoMode = false;  // start in "Auto sync & save"
    bool exitAtEnd = false; // close when the input ends and the last picture is saved
    bool demo = false;
    std::string frontEnd;           // "robust" or "plain" for this run; empty: the stored choice
    std::uint32_t rawRate = 0;      // --raw: headerless samples at this rate, 0: not raw
    std::uint16_t rawBits = 16;     // 16 (s16le) or 8 (u8)
    std::string outputDir;          // where received pictures go; empty: KORVEX
    std::string config;             // the settings file; empty: korvanel.ini
    std::string saveFormat;         // "bmp" or "png" for this run; empty: the stored choice
    std::optional<int> rejectBelow; // pictures scored under it go to rejected/ this run
    bool list = false;              // print the folder's catalogue; the words after it filter
    std::string galleryDir;         // make this folder's gallery again and end
    std::string stations;           // --stations: the station file followed
    std::string station;            // --station: label with this station and apply its memory, no schedule
    std::string rig;                // --rig HOST:PORT: hamlib's network protocol (rigctld)
    std::time_t clockStart = 0;     // --clock-start: the schedule's clock starts here and runs with the audio
    bool help = false;
    bool version = false;
    std::vector<std::string> pictures; // files after the options: shown in a viewing window at start
                                       // (with --list: the filter words)
};

// Parses argv; on a mistake returns false with error set. An argument that
// is not an option (or any after "--") names a picture; the files themselves
// are looked at when the program starts.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error);
const char* UsageText();

// "2026-12-16T17:58:00Z" -> seconds since the epoch; false when it is not such a UTC time.
bool ParseUtcTime(const std::string& text, std::time_t& t);
