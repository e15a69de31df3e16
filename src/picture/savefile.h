// Putting a picture file in place safely: written whole under a temporary
// name in the target folder, flushed, then renamed. The temporary file is
// locked while it is written and until it has its final name, and carries
// the name it is to have, so that a program starting after a crash can tell
// a finished picture from a write in progress and give it that name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace savefile {

// Temporary files are ".korvanel-" and six characters.
bool IsTemporaryName(const char* name);

// The extended attribute holding the name a temporary file is to have.
constexpr const char* kTargetAttribute = "user.korvanel.target";

// A temporary file being written: locked until closed.
struct Temporary {
    std::string path;
    int fd = -1;
    ~Temporary();
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
};

// Writes bytes to a new locked temporary file in dir that knows it is to be
// called target; returns 0 or an errno (no file is left then).
int WriteTemporary(const std::string& dir, const std::string& target, const std::vector<std::uint8_t>& bytes,
                   Temporary& tmp);

// Moves from to path; without `replace` an existing file is never replaced
// (EEXIST).
int Place(const std::string& from, const std::string& path, bool replace);

// Moves from into dir as base, or when that name is taken as "stem (k).ext"
// with the first free k = 2, 3, ...; the name used is put in `placed`.
int PlaceKeepingOthers(const std::string& from, const std::string& dir, const std::string& base, std::string& placed);

// Makes a rename in dir last through a power cut.
void SyncDirectory(const std::string& dir);

} // namespace savefile
