#include "platform/savefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace savefile {

bool IsTemporaryName(const char* name)
{
    return std::strncmp(name, ".korvanel-", 10) == 0 && std::strlen(name) == 16;
}

Temporary::~Temporary()
{
    if (fd >= 0)
        ::close(fd);
}

int WriteTemporary(const std::string& dir, const std::string& target, const std::vector<std::uint8_t>& bytes,
                   Temporary& tmp)
{
    return WriteTemporary(dir, target, bytes.data(), bytes.size(), tmp);
}

int WriteTemporary(const std::string& dir, const std::string& target, const void* data, std::size_t size,
                   Temporary& tmp)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    tmp.path = dir + "/.korvanel-XXXXXX";
    tmp.fd = ::mkostemp(tmp.path.data(), O_CLOEXEC);
    if (tmp.fd < 0)
        return errno;
    // Held until the file has its final name: recovery leaves a locked file alone.
    ::flock(tmp.fd, LOCK_EX);
    ::fchmod(tmp.fd, 0644);
    ::fsetxattr(tmp.fd, kTargetAttribute, target.data(), target.size(), 0);
    // Reserve the length first, so a full disk is known before any byte is written.
    int err = size ? ::posix_fallocate(tmp.fd, 0, static_cast<off_t>(size)) : 0;
    if (err == EINVAL || err == EOPNOTSUPP)
        err = 0;
    for (std::size_t done = 0; err == 0 && done < size;) {
        const ssize_t n = ::write(tmp.fd, bytes + done, size - done);
        if (n < 0 && errno != EINTR)
            err = errno;
        else if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    if (err == 0 && ::fsync(tmp.fd) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(tmp.path.c_str());
        ::close(tmp.fd);
        tmp.fd = -1;
    }
    return err;
}

int Place(const std::string& from, const std::string& path, bool replace)
{
    if (replace)
        return std::rename(from.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // File systems without the no-replace rename: a hard link fails on an existing name.
    if (::link(from.c_str(), path.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

int PlaceKeepingOthers(const std::string& from, const std::string& dir, const std::string& base, std::string& placed)
{
    const std::size_t dot = base.rfind('.');
    const std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : base.substr(dot);
    // A name whose description (the stem and ".json") is there is taken too:
    // a bitmap and a PNG of one minute must not share a description.
    const auto tryName = [&](const std::string& name, const std::string& nameStem) {
        struct stat st {};
        if (::stat((dir + "/" + nameStem + ".json").c_str(), &st) == 0)
            return EEXIST;
        return Place(from, dir + "/" + name, false);
    };
    placed = base;
    int err = tryName(base, stem);
    for (int k = 2; err == EEXIST && k < 10000; ++k) {
        const std::string kStem = stem + " (" + std::to_string(k) + ")";
        placed = kStem + ext;
        err = tryName(placed, kStem);
    }
    return err;
}

int CheckReplaceable(const std::string& path, std::string& target, mode_t& mode)
{
    target = path;
    for (int links = 0; links < 40; ++links) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (S_ISLNK(st.st_mode)) {
            char to[4096];
            const ssize_t n = ::readlink(target.c_str(), to, sizeof to - 1);
            if (n < 0)
                return errno;
            const std::string link(to, static_cast<std::size_t>(n));
            const std::size_t slash = target.rfind('/');
            target = link[0] == '/' || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
            continue;
        }
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (!S_ISREG(st.st_mode))
            return EINVAL;
        // Without write permission for anyone the file is meant to stay as it is, also for root.
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            return EACCES;
        mode = st.st_mode & 07777;
        return 0;
    }
    return ELOOP;
}

int ReplaceFile(const std::string& path, const std::string& bytes, mode_t newMode)
{
    std::string target;
    mode_t mode = newMode;
    if (const int err = CheckReplaceable(path, target, mode); err != 0)
        return err;
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    Temporary tmp;
    int err = WriteTemporary(dir, base, bytes.data(), bytes.size(), tmp);
    if (err != 0)
        return err;
    ::fchmod(tmp.fd, mode);
    if (::rename(tmp.path.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.path.c_str());
        return err;
    }
    ::fremovexattr(tmp.fd, kTargetAttribute);
    SyncDirectory(dir);
    return 0;
}

void SyncDirectory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace savefile
