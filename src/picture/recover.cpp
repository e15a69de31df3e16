#include "picture/recover.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "picture/bmpformat.h"
#include "picture/metadata.h"
#include "platform/console.h"
#include "platform/savefile.h"
#include "records/globals.h"

namespace {

// A fragment this young may belong to a writer that has not locked it yet.
constexpr time_t kFragmentAgeSeconds = 60;

bool ReadableBmp(int fd, off_t size, DecodedBmp& decoded)
{
    if (size <= 0 || static_cast<std::size_t>(size) > kMaxBitmapBytes / 2)
        return false;
    std::unique_ptr<std::uint8_t[]> buf(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
    if (!buf)
        return false;
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(size)) {
        const ssize_t n =
            ::pread(fd, buf.get() + done, static_cast<std::size_t>(size) - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return DecodeBmpFile(buf.get(), done, decoded).caption == 0;
}

// The name the file was to have, when it carries one that is a plain file name.
std::string CarriedName(int fd)
{
    char name[256] = {};
    const ssize_t n = ::fgetxattr(fd, savefile::kTargetAttribute, name, sizeof name - 1);
    if (n > 0) {
        std::string s(name, static_cast<std::size_t>(n));
        if (s.find('/') == std::string::npos && s.find('\0') == std::string::npos && s != "." && s != ".." &&
            s[0] != '.')
            return s;
    }
    return {};
}

std::string TargetName(int fd, time_t mtime)
{
    if (std::string carried = CarriedName(fd); !carried.empty())
        return carried;
    std::tm t{};
    localtime_r(&mtime, &t);
    char made[64];
    std::snprintf(made, sizeof made, "FAX recovered on %04d-%02d-%02d at %02d-%02d.BMP", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min);
    return made;
}

bool EndsWith(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A description written whole: its last character that is not a line end closes the object.
bool CompleteJson(int fd, off_t size)
{
    char tail[2] = {};
    return size >= 2 && ::pread(fd, tail, 2, size - 2) == 2 && tail[0] == '}' && tail[1] == '\n';
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The description of a recovered picture, made again from the picture: what
// the file holds, its time, and the receiver's settings of now.
void DescribeRecovered(const std::string& dir, const std::string& name, const DecodedBmp& decoded, time_t mtime)
{
    const std::string path = dir + "/" + name;
    if (Exists(MetadataPathFor(path)))
        return;
    PictureMetadata m;
    m.picture = name;
    m.start = mtime;
    m.dotsPerLine = decoded.info.cx;
    m.rows = decoded.info.cy;
    m.greyLevels = decoded.usColour;
    if (ps) {
        m.linesPerMinute = ps->usLinesmin;
        m.sampleRate = ps->usSamprate;
    }
    WriteMetadata(path, m);
}

// The picture a recovered description belongs to, when it is there.
std::string PictureOf(const std::string& dir, const std::string& json)
{
    const std::string stem = dir + "/" + json.substr(0, json.size() - 5);
    for (const char* ext : {".BMP", ".bmp", ".png", ".PNG"})
        if (Exists(stem + ext))
            return stem + ext;
    return {};
}

} // namespace

RecoveryReport RecoverInterruptedSaves(const std::string& dir)
{
    RecoveryReport report;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return report;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (savefile::IsTemporaryName(e->d_name))
            names.emplace_back(e->d_name);
    ::closedir(d);

    // Pictures whose save, or whose description's, was cut off: given on
    // standard output as a saved picture is, for the scripts that follow a run.
    std::vector<std::string> toTell;
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // A writer holds the lock until the file has its final name.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        const std::string carried = CarriedName(fd);
        DecodedBmp decoded;
        if (EndsWith(carried, ".json") && CompleteJson(fd, st.st_size)) {
            if (savefile::Place(path, dir + "/" + carried, false) != 0)
                ::unlink(path.c_str()); // a description is there already
            else if (const std::string picture = PictureOf(dir, carried); !picture.empty())
                toTell.push_back(picture);
        } else if (ReadableBmp(fd, st.st_size, decoded)) {
            std::string placed;
            if (savefile::PlaceKeepingOthers(path, dir, TargetName(fd, st.st_mtime), placed) == 0) {
                report.recovered.push_back(placed);
                DescribeRecovered(dir, placed, decoded, st.st_mtime);
                toTell.push_back(dir + "/" + placed);
            }
        } else if (std::time(nullptr) - st.st_mtime > kFragmentAgeSeconds && ::unlink(path.c_str()) == 0) {
            report.removed += 1;
        }
        ::close(fd);
    }
    if (!toTell.empty() || report.removed > 0)
        savefile::SyncDirectory(dir);
    for (const std::string& picture : toTell)
        platform::console::result(picture);
    return report;
}

std::string DescribeRecovery(const RecoveryReport& report, const std::string& dir)
{
    if (report.recovered.empty())
        return {};
    std::string text = report.recovered.size() == 1 ? "A picture whose save was cut off was recovered in "
                                                    : std::to_string(report.recovered.size()) +
                                                          " pictures whose save was cut off were recovered in ";
    text += dir + ":";
    for (const std::string& n : report.recovered)
        text += "\n" + n;
    return text;
}
