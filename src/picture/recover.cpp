#include "picture/recover.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "picture/bmpformat.h"
#include "picture/savefile.h"

namespace {

// A fragment this young may belong to a writer that has not locked it yet.
constexpr time_t kFragmentAgeSeconds = 60;

bool ReadableBmp(int fd, off_t size)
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
    DecodedBmp decoded;
    return DecodeBmpFile(buf.get(), done, decoded).caption == 0;
}

// The name the file was to have, when it carries one that is a plain file name.
std::string TargetName(int fd, time_t mtime)
{
    char name[256] = {};
    const ssize_t n = ::fgetxattr(fd, savefile::kTargetAttribute, name, sizeof name - 1);
    if (n > 0) {
        std::string s(name, static_cast<std::size_t>(n));
        if (s.find('/') == std::string::npos && s.find('\0') == std::string::npos && s != "." && s != ".." &&
            s[0] != '.')
            return s;
    }
    std::tm t{};
    localtime_r(&mtime, &t);
    char made[64];
    std::snprintf(made, sizeof made, "FAX recovered on %04d-%02d-%02d at %02d-%02d.BMP", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min);
    return made;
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
        if (ReadableBmp(fd, st.st_size)) {
            std::string placed;
            if (savefile::PlaceKeepingOthers(path, dir, TargetName(fd, st.st_mtime), placed) == 0)
                report.recovered.push_back(placed);
        } else if (std::time(nullptr) - st.st_mtime > kFragmentAgeSeconds && ::unlink(path.c_str()) == 0) {
            report.removed += 1;
        }
        ::close(fd);
    }
    if (!report.recovered.empty() || report.removed > 0)
        savefile::SyncDirectory(dir);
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
