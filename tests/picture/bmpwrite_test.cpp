// WriteBmp on disk: where files go, long names, generated and unique names,
// failures with their messages, and that no partial or temporary file stays.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/time.h>
#include <sys/xattr.h>

#include <algorithm>

#include <fstream>

#include "picture/bmpread.h"
#include "picture/bmpwrite.h"
#include "picture/longname.h"
#include "picture/picturestrings.h"
#include "picture_fixtures.h"
#include "records/globals.h"
#include "records/messages.h"

namespace {

using namespace picture_test;

class WriteBmpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = SAVDATA{};
        ps = &settings;
    }
    void TearDown() override
    {
        ps = nullptr;
        SetPngWriter({});
    }
    static std::string longName(const std::string& path)
    {
        std::uint8_t v[600];
        const ssize_t n = getxattr(path.c_str(), "user..LONGNAME", v, sizeof v);
        if (n < 4)
            return "";
        EXPECT_EQ(v[0] | (v[1] << 8), 0xFFFD);
        EXPECT_EQ(static_cast<std::size_t>(v[2] | (v[3] << 8)), static_cast<std::size_t>(n - 4));
        return std::string(reinterpret_cast<char*>(v + 4), static_cast<std::size_t>(n - 4));
    }
    static void touch(const std::string& path) { std::ofstream(path) << "x"; }

    SAVDATA settings{};
    ScratchDir dir;
    RecordingPoster poster;
};

TEST_F(WriteBmpTest, SaveWritesIntoTheShowPathWithTheLongName)
{
    PictureWindow pic(40, 6, 16, dir.path());
    WriteBmp("FAX00004.BMP", nullptr, "FAX on 1996-03-07 at 14-05.BMP", &pic.w, poster);
    EXPECT_TRUE(poster.seen().empty());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"FAX00004.BMP"});
    EXPECT_EQ(longName(dir.file("FAX00004.BMP")), "FAX on 1996-03-07 at 14-05.BMP");

    char name[256] = "FAX00004.BMP";
    EXPECT_TRUE(GetExtendedAttribute(name, dir.path().c_str(), nullptr));
    EXPECT_STREQ(name, "FAX on 1996-03-07 at 14-05.BMP");
}

TEST_F(WriteBmpTest, ARefusedNameIsStoredUnderTheNextGeneratedNumber)
{
    for (const char* n : {"FAX00007.BMP", "FAX00003.BMP", "FAXES.BMP", "FAX1.BMP"})
        touch(dir.file(n));
    EXPECT_EQ(NextGeneratedNumber(dir.path()), 8u);

    // Longer than a file name may be: the file system refuses it.
    const std::string refused = "FAX on 1996-03-07 at 14-05 " + std::string(260, 'x') + ".BMP";
    PictureWindow pic(40, 6, 2, dir.path());
    WriteBmp(refused.c_str(), nullptr, nullptr, &pic.w, poster);
    EXPECT_TRUE(poster.seen().empty());
    EXPECT_EQ(longName(dir.file("FAX00008.BMP")), refused);
    EXPECT_EQ(dir.names().size(), 5u);

    ScratchDir empty;
    EXPECT_EQ(NextGeneratedNumber(empty.path()), 1u);
}

TEST_F(WriteBmpTest, AReceivedPictureNeverReplacesOneOfTheSameMinute)
{
    PictureWindow pic(40, 6, 64, dir.path());
    const char* name = "FAX on 2026-12-16 at 14-05.BMP";
    for (int i = 0; i < 3; ++i) {
        pic.w.hbm->setPixel(0, 1, i);
        WriteBmp(name, nullptr, nullptr, &pic.w, poster);
    }
    for (auto [file, first] : {std::pair{"FAX on 2026-12-16 at 14-05.BMP", 0},
                               {"FAX on 2026-12-16 at 14-05 (2).BMP", 1},
                               {"FAX on 2026-12-16 at 14-05 (3).BMP", 2}}) {
        const auto f = ReadFile(dir.file(file));
        ASSERT_FALSE(f.empty()) << file;
        EXPECT_EQ(f[Le32(f, 10)], first) << file;
    }
    EXPECT_EQ(dir.names().size(), 3u);

    // "Save as" replaces the file the user chose.
    pic.w.hbm->setPixel(0, 1, 9);
    WriteBmp(nullptr, dir.file(name).c_str(), nullptr, &pic.w, poster);
    const auto f = ReadFile(dir.file(name));
    EXPECT_EQ(f[Le32(f, 10)], 9);
    EXPECT_EQ(dir.names().size(), 3u);
    EXPECT_TRUE(poster.seen().empty());
}

TEST_F(WriteBmpTest, FailuresPostTheirMessageAndLeaveNoFile)
{
    PictureWindow pic(40, 6, 16, dir.file("missing"));
    WriteBmp("a.BMP", nullptr, nullptr, &pic.w, poster);
    pic.w.aptlSBase = PointL{50, 1}; // an area outside the bitmap
    WriteBmp(nullptr, dir.file("b.BMP").c_str(), nullptr, &pic.w, poster);
    const auto seen = poster.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hwnd, 77u);
    EXPECT_EQ(seen[0].msg, WM_SHOW_ERROR);
    EXPECT_EQ(seen[0].mp1, platform::makeLong(IDS_UNABLE_TO_OPEN, ENOENT));
    EXPECT_EQ(seen[0].mp2, platform::makeLong(IDS_DOSOPEN_RC, 0x40));
    EXPECT_EQ(seen[1].mp1, platform::makeLong(IDS_UNABLE_TO_QUERY_BITS, EINVAL));
    EXPECT_EQ(seen[1].mp2, platform::makeLong(IDS_LAST_ERROR_RC, 0x40));
    EXPECT_TRUE(dir.names().empty());
}

TEST_F(WriteBmpTest, TemporariesOfACrashAreRemovedOnceOld)
{
    touch(dir.file(".korvanel-AAAAAA"));
    touch(dir.file(".korvanel-BBBBBB"));
    const timeval old[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    ASSERT_EQ(utimes(dir.file(".korvanel-AAAAAA").c_str(), old), 0);
    PictureWindow pic(40, 6, 2, dir.path());
    WriteBmp("a.BMP", nullptr, nullptr, &pic.w, poster);
    auto names = dir.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".korvanel-BBBBBB", "a.BMP"}));
}

TEST_F(WriteBmpTest, AFullDiskSaysSoAndLeavesNothingBehind)
{
    ScratchDir small;
    if (mount("tmpfs", small.path().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    PictureWindow pic(1728, 400, 256, small.path()); // about 690 KB
    WriteBmp("FAX on 2026-12-16 at 14-05.BMP", nullptr, nullptr, &pic.w, poster);
    const auto names = small.names();
    umount(small.path().c_str());
    const auto seen = poster.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mp1, platform::makeLong(IDS_UNABLE_TO_OPEN, 0));
    EXPECT_EQ(seen[0].mp2, platform::makeLong(IDS_DISK_FULL, 0x40));
    EXPECT_TRUE(names.empty()) << names.front();
}

TEST_F(WriteBmpTest, CompressedWhenTheSettingSaysSo)
{
    settings.fCompress = 1;
    PictureWindow pic(1728, 30, 2, dir.path());
    WriteBmp(nullptr, dir.file("c.BMP").c_str(), nullptr, &pic.w, poster);
    const auto f = ReadFile(dir.file("c.BMP"));
    ASSERT_GT(f.size(), 86u);
    EXPECT_EQ(Le32(f, 30), 3u);
    EXPECT_EQ(f.size(), 86 + Le32(f, 34));
}

TEST_F(WriteBmpTest, SaveAsPngGoesToTheHook)
{
    std::string got;
    SetPngWriter([&](const platform::Bitmap& bm, PointL base, PointL max, unsigned n, const std::string& path) {
        got = path + " " + std::to_string(bm.width()) + " " + std::to_string(max.y - base.y + 1) + " " +
              std::to_string(n);
        return path.find("denied") != std::string::npos ? EACCES : 0;
    });
    PictureWindow pic(40, 6, 16, dir.path());
    WriteBmp(nullptr, dir.file("chart.PNG").c_str(), nullptr, &pic.w, poster);
    EXPECT_EQ(got, dir.file("chart.PNG") + " 40 6 16");
    WriteBmp(nullptr, dir.file("denied.png").c_str(), nullptr, &pic.w, poster);
    ASSERT_EQ(poster.seen().size(), 1u);
    EXPECT_EQ(poster.seen()[0].mp1, platform::makeLong(IDS_UNABLE_TO_OPEN, EACCES));
}

} // namespace
