#include "picture/bmpwrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "picture/bmpformat.h"
#include "picture/longname.h"
#include "picture/picturestrings.h"
#include "records/globals.h"
#include "records/messages.h"

namespace {

PngWriter& pngWriter()
{
    static PngWriter writer;
    return writer;
}

void postError(platform::Poster& poster, const WINDATA* pvw, std::uint16_t caption, std::uint16_t text,
               std::uint16_t code)
{
    poster.post(pvw->hwndMain, WM_SHOW_ERROR, platform::makeLong(caption, code),
                platform::makeLong(text, kErrorBoxStyle));
}

void postOpenError(platform::Poster& poster, const WINDATA* pvw, int err)
{
    if (err == ENOSPC || err == EDQUOT)
        postError(poster, pvw, IDS_UNABLE_TO_OPEN, IDS_DISK_FULL, 0);
    else
        postError(poster, pvw, IDS_UNABLE_TO_OPEN, IDS_DOSOPEN_RC, static_cast<std::uint16_t>(err));
}

bool endsWithNoCase(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    if (s.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i])
            return false;
    return true;
}

// Writes the whole image to a new temporary file in dir; returns 0 or errno.
int writeTemporary(const std::string& dir, const std::vector<std::uint8_t>& file, std::string& tmp)
{
    tmp = dir + "/.korvanel-XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return errno;
    fchmod(fd, 0644);
    // Reserve the length first, so a full disk is known before any byte is written.
    int err = posix_fallocate(fd, 0, static_cast<off_t>(file.size()));
    if (err == EINVAL || err == EOPNOTSUPP)
        err = 0;
    for (std::size_t done = 0; err == 0 && done < file.size();) {
        const ssize_t n = write(fd, file.data() + done, file.size() - done);
        if (n < 0 && errno != EINTR)
            err = errno;
        else if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    if (err == 0 && fsync(fd) != 0)
        err = errno;
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        unlink(tmp.c_str());
    return err;
}

// Moves tmp to path; without `replace` an existing file is never replaced.
int place(const std::string& tmp, const std::string& path, bool replace)
{
    if (replace)
        return rename(tmp.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // File systems without the no-replace rename: a hard link fails on an existing name.
    if (link(tmp.c_str(), path.c_str()) != 0)
        return errno;
    unlink(tmp.c_str());
    return 0;
}

// Temporary files of writes cut off by a crash: removed once they are an hour old,
// so a write in progress (of this or another instance) is never touched.
void removeStaleTemporaries(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    const time_t now = time(nullptr);
    while (const dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, ".korvanel-", 10) != 0 || std::strlen(e->d_name) != 16)
            continue;
        struct stat st {};
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime > 3600)
            unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

bool refusedName(int err)
{
    return err == ENAMETOOLONG || err == EINVAL || err == EILSEQ;
}

void syncDirectory(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

void SetPngWriter(PngWriter writer)
{
    pngWriter() = std::move(writer);
}

bool IsReceivedPictureName(const std::string& name)
{
    // "FAX on 1996-03-07 at 14-05.BMP": '#' marks a digit.
    static const char kForm[] = "FAX on ####-##-## at ##-##.BMP";
    if (name.size() != sizeof kForm - 1)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool ok = kForm[i] == '#' ? std::isdigit(static_cast<unsigned char>(name[i])) != 0 : name[i] == kForm[i];
        if (!ok)
            return false;
    }
    return true;
}

unsigned NextGeneratedNumber(const std::string& dir)
{
    unsigned largest = 0;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return 1;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (e->d_type == DT_DIR || name.size() < 8 || name.compare(0, 3, "FAX") != 0 || !endsWithNoCase(name, ".bmp"))
            continue;
        unsigned number = 0;
        bool digits = true;
        for (std::size_t i = 3; i < 8 && digits; ++i) {
            digits = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
            number = number * 10 + static_cast<unsigned>(name[i] - '0');
        }
        if (digits && number > largest)
            largest = number;
    }
    closedir(d);
    return largest + 1;
}

std::string WriteBmp(const char* pszFileName, const char* pszFullFile, const char* pszEALongName, WINDATA* pvw,
                     platform::Poster& poster, std::mutex* exclusion)
{
    // The target: directory and base name.
    std::string path, dir, base;
    if (pszFullFile) {
        path = pszFullFile;
        const std::size_t slash = path.rfind('/');
        dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        base = slash == std::string::npos ? path : path.substr(slash + 1);
    } else {
        dir = pvw->szShowPath;
        base = pszFileName ? pszFileName : "";
        path = dir + "/" + base;
    }

    if (pszFullFile && endsWithNoCase(path, ".png") && pngWriter()) {
        int err = 0;
        {
            std::unique_lock<std::mutex> lock;
            if (exclusion)
                lock = std::unique_lock(*exclusion);
            err = pvw->hbm ? pngWriter()(*pvw->hbm, pvw->aptlSBase, pvw->aptlSMax, pvw->usColour, path) : EINVAL;
        }
        if (err) {
            postOpenError(poster, pvw, err);
            return {};
        }
        return path;
    }

    std::vector<std::uint8_t> file;
    {
        std::unique_lock<std::mutex> lock;
        if (exclusion)
            lock = std::unique_lock(*exclusion);
        if (pvw->hbm)
            file = EncodeBmpFile(*pvw->hbm, pvw->aptlSBase, pvw->aptlSMax, pvw->usColour, ps && ps->fCompress);
    }
    if (file.empty()) {
        postError(poster, pvw, IDS_UNABLE_TO_QUERY_BITS, IDS_LAST_ERROR_RC, EINVAL);
        return {};
    }

    removeStaleTemporaries(dir);
    std::string tmp;
    int err = writeTemporary(dir, file, tmp);
    if (err) {
        postOpenError(poster, pvw, err);
        return {};
    }
    if (pszEALongName)
        SetLongNameAttribute(tmp.c_str(), pszEALongName);

    const bool keepOthers = !pszFullFile && !pvw->pbmfh && IsReceivedPictureName(base);
    std::string placed = path;
    err = place(tmp, placed, !keepOthers);
    for (int k = 2; keepOthers && err == EEXIST && k < 10000; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "%.*s (%d).BMP", static_cast<int>(base.size() - 4), base.c_str(), k);
        placed = dir + "/" + name;
        err = place(tmp, placed, false);
    }
    if (refusedName(err)) {
        // A name the file system refuses: a generated short name carries it as its long name.
        SetLongNameAttribute(tmp.c_str(), base.c_str());
        const std::string root = dir == "/" ? "" : dir;
        for (unsigned number = NextGeneratedNumber(dir), tries = 0; tries < 100; ++number, ++tries) {
            char name[32];
            std::snprintf(name, sizeof name, "/FAX%05u.BMP", number);
            placed = root + name;
            err = place(tmp, placed, false);
            if (err != EEXIST)
                break;
        }
    }
    if (err) {
        unlink(tmp.c_str());
        postOpenError(poster, pvw, err);
        return {};
    }
    syncDirectory(dir);
    return placed;
}
