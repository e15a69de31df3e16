#include "records/settingsfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/profile.h"

namespace {

constexpr const char* kApp = "KORVANEL";
constexpr const char* kKey = "PARMS";

bool Readable(const std::string& path, struct stat& st)
{
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// What is wrong with the stored entry; empty when it is a record.
std::string CheckEntry(const std::string& text, std::vector<std::uint8_t>& bytes)
{
    if (!platform::decodeHex(text, bytes))
        return "its " + std::string(kKey) + " entry is not a string of hex digits";
    if (bytes.size() != sizeof(SAVDATA))
        return "its " + std::string(kKey) + " entry holds " + std::to_string(bytes.size()) + " bytes instead of " +
               std::to_string(sizeof(SAVDATA));
    if (bytes[0] != kParmVersion) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "its %s entry is of version 0x%02X, not 0x%02X", kKey, bytes[0], kParmVersion);
        return buf;
    }
    return {};
}

// Keeps the file as it was beside it; false when that failed.
bool KeepCopy(const std::string& path, const std::string& copy)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return in.good() || in.eof() ? static_cast<bool>(out.flush()) : false;
}

} // namespace

SettingsPlaces ChooseSettingsPlaces(const std::string& startDir, const std::string& configDir)
{
    const std::string start = startDir + "/korvanel.ini";
    if (::access(startDir.c_str(), W_OK) == 0)
        return {start, start};
    const std::string fallback = configDir + "/korvanel.ini";
    struct stat startSt {
    }, fallbackSt{};
    const bool haveStart = Readable(start, startSt);
    const bool haveFallback = Readable(fallback, fallbackSt);
    // The copy written by an earlier run here is newer than the one it started from.
    if (haveStart && !(haveFallback && fallbackSt.st_mtime >= startSt.st_mtime))
        return {start, fallback};
    return {fallback, fallback};
}

SettingsLoad LoadSettingsFile(const std::string& path, SAVDATA& s)
{
    SettingsLoad result;
    const auto text = platform::Profile::load(path).text(kApp, kKey);
    if (!text) {
        SetDefaultSettings(s);
        result.defaults = true;
        return result;
    }
    std::vector<std::uint8_t> bytes;
    std::string why = CheckEntry(*text, bytes);
    std::string used;
    if (why.empty()) {
        std::memcpy(&s, bytes.data(), sizeof(SAVDATA));
        std::string repaired;
        if (RepairSettings(s, &repaired)) {
            why = "some values could not be used: " + repaired;
            used = "Their defaults are used";
        }
    } else {
        SetDefaultSettings(s);
        result.defaults = true;
        used = "The default settings are used";
    }
    if (why.empty())
        return result;
    // An earlier damaged copy is kept too: the first free of .bad, .bad.2, ...
    std::string copy = path + ".bad";
    struct stat st {};
    for (int k = 2; ::lstat(copy.c_str(), &st) == 0 && k < 1000; ++k)
        copy = path + ".bad." + std::to_string(k);
    result.problem = "The settings in " + path + " could not be used: " + why + ". " + used + "; ";
    result.problem += KeepCopy(path, copy) ? "the file as it was is kept as " + copy + "."
                                           : "the file could not be copied to " + copy + ".";
    return result;
}

std::string WriteSettingsFile(const SettingsPlaces& places, const SAVDATA& s, void (*more)(platform::Profile&))
{
    struct stat st {};
    const bool exists = ::stat(places.write.c_str(), &st) == 0;
    platform::Profile profile = platform::Profile::load(exists ? places.write : places.read);
    profile.setBinary(kApp, kKey, reinterpret_cast<const std::uint8_t*>(&s), sizeof(SAVDATA));
    if (more)
        more(profile);
    return profile.save(places.write);
}
