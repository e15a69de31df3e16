#include "picture/savefile.h"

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
    tmp.path = dir + "/.korvanel-XXXXXX";
    tmp.fd = ::mkostemp(tmp.path.data(), O_CLOEXEC);
    if (tmp.fd < 0)
        return errno;
    // Held until the file has its final name: recovery leaves a locked file alone.
    ::flock(tmp.fd, LOCK_EX);
    ::fchmod(tmp.fd, 0644);
    ::fsetxattr(tmp.fd, kTargetAttribute, target.data(), target.size(), 0);
    // Reserve the length first, so a full disk is known before any byte is written.
    int err = ::posix_fallocate(tmp.fd, 0, static_cast<off_t>(bytes.size()));
    if (err == EINVAL || err == EOPNOTSUPP)
        err = 0;
    for (std::size_t done = 0; err == 0 && done < bytes.size();) {
        const ssize_t n = ::write(tmp.fd, bytes.data() + done, bytes.size() - done);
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

void SyncDirectory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace savefile
