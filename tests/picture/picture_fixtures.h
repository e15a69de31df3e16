// Small fixtures made at test time: a scratch directory, a poster that
// records, and a window record holding a patterned picture.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "picture/bmpformat.h"
#include "platform/messaging.h"
#include "records/windata.h"

namespace picture_test {

class ScratchDir {
public:
    ScratchDir()
    {
        char tmpl[] = "/tmp/korvanel-pic-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            out.push_back(e.path().filename().string());
        return out;
    }

private:
    std::string path_;
};

struct Posted {
    platform::Hwnd hwnd;
    std::uint32_t msg;
    platform::MParam mp1, mp2;
};

class RecordingPoster : public platform::Poster {
public:
    bool post(platform::Hwnd hwnd, std::uint32_t msg, platform::MParam mp1, platform::MParam mp2) override
    {
        std::lock_guard lock(mutex_);
        seen_.push_back(Posted{hwnd, msg, mp1, mp2});
        changed_.notify_all();
        return true;
    }
    std::vector<Posted> seen() const
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Waits until `count` messages have been posted.
    std::vector<Posted> waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return seen_.size() >= count; });
        return seen_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Posted> seen_;
};

// A pixel pattern with runs, single pixels and every grey of n.
inline int PatternPixel(int x, int y, unsigned n)
{
    if ((x / 37 + y / 5) % 3 == 2)
        return 0;
    if (y % 7 == 3)
        return static_cast<int>((x * 7 + y) % n);
    return static_cast<int>(((x / 9) * 5 + y) % n);
}

// A window record owning a width x height picture of n greys in rows 1..height.
struct PictureWindow {
    WINDATA w;
    PictureWindow(int width, int height, unsigned n, const std::string& dir = "")
    {
        const int bits = BitCountForColours(n);
        w.hbm = new platform::Bitmap(width, 2 * height + 1, bits);
        for (int y = 1; y <= height; ++y)
            for (int x = 0; x < width; ++x)
                w.hbm->setPixel(x, y, PatternPixel(x, y, n));
        w.usLinepels = static_cast<std::uint16_t>(width);
        w.usMaxlines = static_cast<std::uint16_t>(height);
        w.cBitCount = static_cast<std::uint8_t>(bits);
        w.usColour = static_cast<std::uint16_t>(n);
        w.usMaxColour = static_cast<std::uint16_t>(n - 1);
        w.rcnt = 1;
        w.aptlSBase = PointL{0, 1};
        w.aptlSMax = PointL{width - 1, height};
        w.hwndMain = 77;
        std::strncpy(w.szShowPath, dir.c_str(), sizeof w.szShowPath - 1);
    }
    ~PictureWindow()
    {
        delete w.hbm;
        delete[] w.pbmfh;
        delete w.pbmi;
    }
};

inline std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::vector<std::uint8_t> out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::uint8_t buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

inline std::uint32_t Le32(const std::vector<std::uint8_t>& f, std::size_t at)
{
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<std::uint32_t>(f[at + 3]) << 24);
}
inline std::uint16_t Le16(const std::vector<std::uint8_t>& f, std::size_t at)
{
    return static_cast<std::uint16_t>(f[at] | (f[at + 1] << 8));
}

} // namespace picture_test
