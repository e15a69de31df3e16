#include "run/runplaces.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "records/windata.h"
#include "run/session.h"

namespace {

// The absolute form of a path, with "." and ".." taken out, kept in the bytes
// the user gave (a name need not be UTF-8).
std::string Absolute(const std::string& path)
{
    std::string whole = path;
    if (whole.empty() || whole[0] != '/') {
        std::vector<char> cwd(4096);
        while (!::getcwd(cwd.data(), cwd.size()) && errno == ERANGE)
            cwd.resize(cwd.size() * 2);
        whole = std::string(cwd.data()) + "/" + path;
    }
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= whole.size();) {
        const std::size_t slash = std::min(whole.find('/', at), whole.size());
        const std::string part = whole.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string Parent(const std::string& absolute)
{
    const std::size_t slash = absolute.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : absolute.substr(0, slash);
}

bool MakePath(const std::string& dir)
{
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (dir != "/" && !MakePath(Parent(dir)))
        return false;
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// A folder that exists, or is made; false with error naming it and why not.
bool MakeFolder(const std::string& path, const char* what, std::string& error)
{
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISDIR(st.st_mode)) {
        error = std::string(what) + " " + path + " is a file, not a folder";
        return false;
    }
    if (!exists && !MakePath(path)) {
        error = std::string(what) + " " + path + " could not be made: " + std::strerror(errno);
        return false;
    }
    if (::access(path.c_str(), W_OK) != 0) {
        error = std::string(what) + " " + path + " cannot be written";
        return false;
    }
    return true;
}

} // namespace

bool ApplyRunPlaces(const Options& options, std::string& profile, std::string& error)
{
    if (!options.config.empty()) {
        // A device or a pipe is never read or replaced; a link is followed.
        struct stat st {};
        const bool exists = ::stat(options.config.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) {
            error = "--config " + options.config + " is a folder; give the settings file";
            return false;
        }
        if (exists && !S_ISREG(st.st_mode)) {
            error = "--config " + options.config +
                    " is not a regular file (a device, a pipe or a socket); give the settings file";
            return false;
        }
        if (exists && ::access(options.config.c_str(), R_OK) != 0) {
            error = "--config " + options.config + " cannot be read";
            return false;
        }
        const std::string file = Absolute(options.config);
        if (!MakeFolder(Parent(file), "The folder for the settings", error))
            return false;
        profile = file;
    }
    if (!options.outputDir.empty()) {
        // Standard output gives one picture's path a line.
        if (options.outputDir.find_first_of("\n\r") != std::string::npos) {
            error = "--output-dir: a folder whose name holds a line break cannot be used, as each picture's path is "
                    "given on a line of its own";
            return false;
        }
        const std::string dir = Absolute(options.outputDir);
        if (dir.size() >= sizeof WINDATA{}.szShowPath) {
            error = "--output-dir " + options.outputDir + ": the folder's path is too long";
            return false;
        }
        if (!MakeFolder(dir, "The picture folder", error))
            return false;
        CurrentSession().pictureDir = dir;
    }
    return true;
}
