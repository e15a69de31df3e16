#include "picture/bmpread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "picture/bmpformat.h"
#include "picture/picturestrings.h"
#include "records/errorbox.h"
#include "records/globals.h"
#include "records/limits.h"
#include "records/strings.h"
#include "records/messages.h"

namespace {

PngDecoder& pngDecoder()
{
    static PngDecoder decoder;
    return decoder;
}

bool isPng(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= sizeof kSignature && std::equal(kSignature, kSignature + sizeof kSignature, data);
}

// A larger file cannot hold a picture whose bitmap (2 cy + 1 rows) fits in memory.
constexpr off_t kMaxFileBytes = static_cast<off_t>(kMaxBitmapBytes / 2 + kBmpHeaderBytes + 4 * 256);

void postError(platform::Poster& poster, const WINDATA* pvw, BmpFault f)
{
    poster.post(pvw->hwndMain, WM_SHOW_ERROR, platform::makeLong(f.caption, f.code),
                platform::makeLong(f.text, kErrorBoxStyle));
}

// Reads the whole file; returns 0 or the errno.
int readWhole(const std::string& path, std::unique_ptr<std::uint8_t[]>& buf, std::size_t& size)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st {};
    int err = fstat(fd, &st) != 0 ? errno : 0;
    if (err == 0 && S_ISDIR(st.st_mode))
        err = EISDIR;
    if (err == 0 && st.st_size > kMaxFileBytes)
        err = EFBIG;
    if (err == 0) {
        size = static_cast<std::size_t>(st.st_size);
        buf.reset(new (std::nothrow) std::uint8_t[size ? size : 1]);
        if (!buf)
            err = ENOMEM;
    }
    // Read what the file holds; a file that shrank meanwhile is checked as it is.
    std::size_t done = 0;
    while (err == 0 && done < size) {
        const ssize_t n = read(fd, buf.get() + done, size - done);
        if (n < 0 && errno != EINTR)
            err = errno;
        else if (n == 0)
            size = done;
        else if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    close(fd);
    return err;
}

} // namespace

void SetPngDecoder(PngDecoder decoder)
{
    pngDecoder() = std::move(decoder);
}

bool ReadBmp(const char* pszFileName, WINDATA* pvw, platform::Poster& poster, std::mutex* exclusion)
{
    const std::string path = std::string(pvw->szShowPath) + "/" + pszFileName;
    std::unique_ptr<std::uint8_t[]> file;
    std::size_t size = 0;
    if (const int err = readWhole(path, file, size)) {
        if (err == EFBIG) {
            postError(poster, pvw, BmpFault{IDS_ERROR_READING_BITMAP, IDS_TOO_LARGE, 0});
            return false;
        }
        postError(poster, pvw, BmpFault{IDS_UNABLE_TO_OPEN, IDS_DOSOPEN_RC, static_cast<std::uint16_t>(err)});
        return false;
    }

    auto decoded = std::make_unique<DecodedBmp>();
    const BmpFault f = isPng(file.get(), size) && pngDecoder() ? pngDecoder()(file.get(), size, *decoded)
                                                               : DecodeBmpFile(file.get(), size, *decoded);
    if (f.text == IDS_TOO_LARGE && size >= 26) {
        // Named with its size: the same bound as a received picture's.
        const auto le32 = [&](std::size_t at) {
            return static_cast<unsigned long>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                              static_cast<unsigned long>(file[at + 3]) << 24);
        };
        const std::string text = LoadString(IDS_TOO_LARGE) + ": " + pszFileName + " holds " + std::to_string(le32(18)) +
                                 " x " + std::to_string(le32(22)) +
                                 " dots; a picture is read up to the size a received one may have (" +
                                 std::to_string(kMaxPictureBitmapBytes >> 20) + " MB).";
        poster.post(pvw->hwndMain, WM_SHOW_ERROR, platform::makeLong(IDS_ERROR_READING_BITMAP, StoreErrorText(text)),
                    platform::makeLong(kStoredText, kErrorBoxStyle));
        return false;
    }
    if (f.text == IDS_ANCIENT_BITMAP && size >= 18) {
        // The refusal stays; what the file is follows in words.
        const unsigned header = file[14] | file[15] << 8 | file[16] << 16 | static_cast<unsigned>(file[17]) << 24;
        const std::string kind = header == 12   ? "an OS/2 1.x bitmap (12-byte header)"
                                 : header == 40 ? "a Windows bitmap (40-byte header)"
                                 : header == 108 || header == 124
                                     ? "a Windows bitmap of version " + std::string(header == 108 ? "4" : "5") + " (" +
                                           std::to_string(header) + "-byte header)"
                                     : "a bitmap with a " + std::to_string(header) + "-byte header";
        const std::string text = LoadString(IDS_ANCIENT_BITMAP) + ": " + pszFileName + " is " + kind +
                                 "; only OS/2 2.x bitmaps (64-byte header) are read. Save it in that form "
                                 "or as PNG and open it again.";
        poster.post(pvw->hwndMain, WM_SHOW_ERROR, platform::makeLong(IDS_ERROR_READING_BITMAP, StoreErrorText(text)),
                    platform::makeLong(kStoredText, kErrorBoxStyle));
        return false;
    }
    if (f.caption) {
        postError(poster, pvw, f);
        return false;
    }

    auto bitmap = std::make_unique<platform::Bitmap>(std::move(decoded->bitmap));
    auto info = std::make_unique<BmpInfo>(std::move(decoded->info));
    {
        std::unique_lock<std::mutex> lock;
        if (exclusion)
            lock = std::unique_lock(*exclusion);
        delete pvw->hbm;
        pvw->hbm = bitmap.release();
        delete[] pvw->pbmfh;
        pvw->pbmfh = file.release();
        delete pvw->pbmi;
        pvw->pbmi = info.release();
        pvw->usMaxlines = static_cast<std::uint16_t>(pvw->pbmi->cy);
        pvw->usLinepels = static_cast<std::uint16_t>(pvw->pbmi->cx);
        pvw->ccnt = 0;
        pvw->rcnt = 1;
        pvw->cBitCount = static_cast<std::uint8_t>(pvw->pbmi->cBitCount);
        pvw->aptlSBase = PointL{0, 1};
        pvw->aptlSMax = PointL{pvw->usLinepels - 1, pvw->usMaxlines};
        pvw->aptlSClient = PointL{0, pvw->aptlSMax.y - pvw->aptlCSize.y + 1};
    }
    if (decoded->usColour != pvw->usColour) {
        pvw->usColour = static_cast<std::uint16_t>(decoded->usColour);
        pvw->usMaxColour = static_cast<std::uint16_t>(pvw->usColour - 1);
        SetColourPalette(pvw);
    }
    return true;
}

bool DeleteBmp(WINDATA* pvw, const DeleteQuestion& ask)
{
    // What goes and what follows, in words.
    const std::string question = std::string("Delete the picture \"") + pvw->szLongFName + "\" for good?\n\nIts file " +
                                 pvw->szFName + " is removed from " + pvw->szShowPath +
                                 "; the show goes on with the next picture.";
    if (!ask || !ask("Delete file", question.c_str()))
        return false;
    const std::string path = std::string(pvw->szShowPath) + "/" + pvw->szFName;
    if (unlink(path.c_str()) != 0)
        return false;
    // Grey index 0 is white on every display.
    if (pvw->hbm)
        pvw->hbm->fillRect(pvw->aptlSBase.x, pvw->aptlSBase.y, pvw->aptlSMax.x, pvw->aptlSMax.y, 0);
    return true;
}

void SetColourPalette(WINDATA* pvw)
{
    if (fPalMan && pvw->usColour > 2 && lColours >= 2 && lColours < pvw->usColour)
        pvw->usColour = static_cast<std::uint16_t>(lColours);
    if (pvw->usColour < 2)
        pvw->usColour = 2;
    pvw->usMaxColour = static_cast<std::uint16_t>(pvw->usColour - 1);
    if (pvw->pbmi) {
        const BmpInfo grey = MakeGreyInfo(pvw->pbmi->cx, pvw->pbmi->cy, pvw->pbmi->cBitCount, pvw->usColour);
        pvw->pbmi->cclrUsed = grey.cclrUsed;
        pvw->pbmi->argbColor = grey.argbColor;
    }
}
