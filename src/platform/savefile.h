// Putting a file in place safely (pictures, their descriptions, the
// settings): written whole under a temporary name in the target folder,
// flushed, then renamed. The temporary file is
// locked while it is written and until it has its final name, and carries
// the name it is to have, so that a program starting after a crash can tell
// a finished picture from a write in progress and give it that name.
#pragma once

#include <sys/types.h>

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
int WriteTemporary(const std::string& dir, const std::string& target, const void* bytes, std::size_t size,
                   Temporary& tmp);

// Replaces the file at path with bytes, through a temporary file beside it.
// A symbolic link is followed: its target gets the bytes and the link stays.
// A name that is not a regular file (a device, a pipe, a folder) is refused
// with EINVAL or EISDIR and left as it is, a file without write permission
// with EACCES. The file keeps its mode; a new one gets newMode.
int ReplaceFile(const std::string& path, const std::string& bytes, mode_t newMode = 0644);

// Where ReplaceFile would write for path (links followed); 0 or the errno
// ReplaceFile would give without writing.
int CheckReplaceable(const std::string& path, std::string& target, mode_t& mode);

// Moves from to path; without `replace` an existing file is never replaced
// (EEXIST).
int Place(const std::string& from, const std::string& path, bool replace);

// Moves from into dir as base, or when that name is taken as "stem (k).ext"
// with the first free k = 2, 3, ...; the name used is put in `placed`.
int PlaceKeepingOthers(const std::string& from, const std::string& dir, const std::string& base, std::string& placed);

// Makes a rename in dir last through a power cut.
void SyncDirectory(const std::string& dir);

} // namespace savefile
