#include "picture/bmpwrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include "picture/bmpformat.h"
#include "picture/longname.h"
#include "picture/picturestrings.h"
#include "picture/recover.h"
#include "picture/savefile.h"
#include "platform/console.h"
#include "records/errorbox.h"
#include "records/globals.h"
#include "records/messages.h"

namespace {

PngEncoder& pngEncoder()
{
    static PngEncoder encoder;
    return encoder;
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

bool refusedName(int err)
{
    return err == ENAMETOOLONG || err == EINVAL || err == EILSEQ;
}

std::string joinPath(const std::string& dir, const std::string& name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The folder a Save falls back to when its own cannot be used.
std::string& fallbackFolder()
{
    static std::string dir;
    return dir;
}

// Why dir cannot take a file, in words a user can act on; err is what the
// file system said.
std::string FolderProblem(const std::string& dir, int err)
{
    struct stat st {};
    const bool exists = lstat(dir.c_str(), &st) == 0;
    if (err == ENOSPC || err == EDQUOT)
        return "the disk is full";
    if (exists && S_ISLNK(st.st_mode) && stat(dir.c_str(), &st) != 0) {
        char target[512] = {};
        const ssize_t n = readlink(dir.c_str(), target, sizeof target - 1);
        return "it is a link to " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0) +
               ", which does not exist";
    }
    if (err == ENOTDIR || (exists && !S_ISDIR(st.st_mode)))
        return "it is a file, not a folder";
    if (err == ENOENT)
        return "it does not exist and could not be made";
    if (err == EACCES || err == EPERM)
        return "you are not allowed to write into it";
    if (err == EROFS)
        return "it lies on a file system that cannot be written";
    return std::strerror(err);
}

void postText(platform::Poster& poster, const WINDATA* pvw, std::uint16_t caption, std::string text)
{
    poster.post(pvw->hwndMain, WM_SHOW_ERROR, platform::makeLong(caption, StoreErrorText(std::move(text))),
                platform::makeLong(kStoredText, kErrorBoxStyle));
}

// Makes the folder again when it is missing (not when a dangling link stands there).
void MakeMissingFolder(const std::string& dir)
{
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 && errno == ENOENT)
        mkdir(dir.c_str(), 0755);
}

// Pictures whose save was cut off by a crash get their names before this save.
void RecoverInto(platform::Poster& poster, const WINDATA* pvw, const std::string& dir)
{
    const std::string text = DescribeRecovery(RecoverInterruptedSaves(dir), dir);
    if (text.empty())
        return;
    platform::console::message(text);
    postText(poster, pvw, IDS_PICTURES_RECOVERED, text);
}

// Writes the image into dir as base: through a locked temporary file, never
// replacing another received picture (keepOthers), a refused name of a bitmap
// stored under a generated one (a PNG's is reported). Returns 0 or the errno;
// `placed` is the name used.
int SaveInto(const std::string& dir, const std::string& base, const std::vector<std::uint8_t>& file,
             const char* longName, bool keepOthers, std::string& placed)
{
    savefile::Temporary tmp;
    int err = savefile::WriteTemporary(dir, base, file, tmp);
    if (err)
        return err;
    if (longName)
        SetLongNameAttribute(tmp.path.c_str(), longName);
    placed = base;
    err = keepOthers ? savefile::PlaceKeepingOthers(tmp.path, dir, base, placed)
                     : savefile::Place(tmp.path, dir + "/" + base, true);
    const bool bitmap = file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
    if (refusedName(err) && bitmap) {
        // A name the file system refuses: a generated short name carries it as its long name.
        SetLongNameAttribute(tmp.path.c_str(), base.c_str());
        const std::string root = dir == "/" ? "" : dir;
        for (unsigned number = NextGeneratedNumber(dir), tries = 0; tries < 100; ++number, ++tries) {
            char name[32];
            std::snprintf(name, sizeof name, "FAX%05u.BMP", number);
            placed = name;
            err = savefile::Place(tmp.path, root + "/" + name, false);
            if (err != EEXIST)
                break;
        }
    }
    if (err) {
        unlink(tmp.path.c_str());
        return err;
    }
    // In place: the name it was to have is no longer needed.
    fremovexattr(tmp.fd, savefile::kTargetAttribute);
    savefile::SyncDirectory(dir);
    return 0;
}

} // namespace

void SetFallbackPictureFolder(const std::string& dir)
{
    fallbackFolder() = dir;
}

void SetPngEncoder(PngEncoder encoder)
{
    pngEncoder() = std::move(encoder);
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
    return StorePicture(pszFileName, pszFullFile, pszEALongName, pvw, poster, exclusion).path;
}

StoredPicture StorePicture(const char* pszFileName, const char* pszFullFile, const char* pszEALongName, WINDATA* pvw,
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

    const bool png = endsWithNoCase(path, ".png") && pngEncoder();
    std::vector<std::uint8_t> file;
    int encodeErr = 0;
    StoredPicture stored;
    {
        std::unique_lock<std::mutex> lock;
        if (exclusion)
            lock = std::unique_lock(*exclusion);
        if (pvw->hbm) {
            const PictureArea a = ClipArea(*pvw->hbm, pvw->aptlSBase, pvw->aptlSMax);
            stored.dotsPerLine = static_cast<unsigned>(a.width());
            stored.rows = static_cast<unsigned>(a.height());
        }
        if (pvw->hbm && png)
            encodeErr = pngEncoder()(*pvw->hbm, pvw->aptlSBase, pvw->aptlSMax, pvw->usColour, file);
        else if (pvw->hbm)
            file = EncodeBmpFile(*pvw->hbm, pvw->aptlSBase, pvw->aptlSMax, pvw->usColour, ps && ps->fCompress);
    }
    if (encodeErr) {
        postOpenError(poster, pvw, encodeErr);
        return {};
    }
    if (file.empty()) {
        postError(poster, pvw, IDS_UNABLE_TO_QUERY_BITS, IDS_LAST_ERROR_RC, EINVAL);
        return {};
    }

    const bool keepOthers = !pszFullFile && !pvw->pbmfh && IsReceivedPictureName(base);
    if (!pszFullFile) {
        MakeMissingFolder(dir);
        RecoverInto(poster, pvw, dir);
    }
    std::string placed;
    const int err = SaveInto(dir, base, file, pszEALongName, keepOthers, placed);
    if (err == 0) {
        stored.path = joinPath(dir, placed);
        return stored;
    }
    if (pszFullFile) {
        // The user chose this place: say which file and why.
        const std::string why = err == ENOSPC || err == EDQUOT ? "the disk is full" : FolderProblem(dir, err);
        postText(poster, pvw, IDS_UNABLE_TO_OPEN, path + " could not be written: " + why + ".");
        return {};
    }
    // A received picture is never lost for its folder: it goes to the fallback.
    const std::string problem = "The folder " + dir + " cannot be used: " + FolderProblem(dir, err) + ".";
    const std::string fallback = fallbackFolder();
    int fallbackErr = ENOENT;
    if (!fallback.empty() && fallback != dir) {
        // The fallback and the folders above it are made as needed.
        for (std::size_t slash = fallback.find('/', 1); slash != std::string::npos;
             slash = fallback.find('/', slash + 1))
            MakeMissingFolder(fallback.substr(0, slash));
        MakeMissingFolder(fallback);
        fallbackErr = SaveInto(fallback, base, file, pszEALongName, keepOthers, placed);
    }
    if (fallbackErr == 0) {
        const std::string text = problem + "\nThe picture was saved in " + fallback + " as " + placed + ".";
        platform::console::message(text);
        // One box for each cause; later pictures say it on standard error only.
        static std::mutex shownMutex;
        static std::set<std::string> shown;
        std::lock_guard lock(shownMutex);
        if (shown.insert(problem).second)
            postText(poster, pvw, IDS_SAVED_ELSEWHERE, text);
        stored.path = joinPath(fallback, placed);
        return stored;
    }
    std::string text = problem + "\nThe picture " + base + " could not be saved";
    if (!fallback.empty() && fallback != dir)
        text += " in " + fallback + " either: " + FolderProblem(fallback, fallbackErr);
    text += ".";
    platform::console::message(text);
    postText(poster, pvw, IDS_UNABLE_TO_OPEN, text);
    return {};
}
