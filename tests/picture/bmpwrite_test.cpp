// WriteBmp on disk: where files go, long names, generated and unique names,
// failures with their messages, and that no partial or temporary file stays.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/time.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>

#include <fstream>
#include <functional>

#include "picture/bmpread.h"
#include "picture/bmpwrite.h"
#include "picture/longname.h"
#include "picture/recover.h"
#include "records/errorbox.h"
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
        SetPngEncoder({});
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
    PictureWindow pic(40, 6, 16, dir.file("missing/KORVEX")); // a folder that cannot be made again
    WriteBmp("a.BMP", nullptr, nullptr, &pic.w, poster);
    pic.w.aptlSBase = PointL{50, 1}; // an area outside the bitmap
    WriteBmp(nullptr, dir.file("b.BMP").c_str(), nullptr, &pic.w, poster);
    const auto seen = poster.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hwnd, 77u);
    EXPECT_EQ(seen[0].msg, WM_SHOW_ERROR);
    const ErrorBox box = ComposeErrorBox(seen[0].mp1, seen[0].mp2, {});
    EXPECT_EQ(box.caption, "Unable to open the file");
    EXPECT_EQ(box.text, "The folder " + dir.file("missing/KORVEX") +
                            " cannot be used: it does not exist and could not be made.\nThe picture a.BMP could not "
                            "be saved.");
    EXPECT_EQ(seen[1].mp1, platform::makeLong(IDS_UNABLE_TO_QUERY_BITS, EINVAL));
    EXPECT_EQ(seen[1].mp2, platform::makeLong(IDS_LAST_ERROR_RC, 0x40));
    EXPECT_TRUE(dir.names().empty());
}

// A received picture whose folder cannot be used goes to the fallback folder;
// the box says which folder failed, why, and where the picture went, once
// for each cause.
TEST_F(WriteBmpTest, APictureWhoseFolderCannotBeUsedIsSavedInTheFallback)
{
    const std::string korvex = dir.file("KORVEX"), fallback = dir.file("Pictures/KORVEX");
    const struct {
        const char* what;
        std::function<bool()> spoil; // false: not possible here
        const char* why;
    } cases[] = {
        {"a file", [&] { return static_cast<bool>(std::ofstream(korvex) << "x"); }, "it is a file, not a folder"},
        {"a dangling link", [&] { return symlink(dir.file("gone").c_str(), korvex.c_str()) == 0; },
         "which does not exist"},
        {"read-only",
         [&] {
             std::filesystem::create_directory(korvex);
             if (mount(korvex.c_str(), korvex.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return false;
             return mount(nullptr, korvex.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         },
         "a file system that cannot be written"},
    };
    SetFallbackPictureFolder(fallback);
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir.file("Pictures"));
        if (!c.spoil()) {
            umount(korvex.c_str());
            std::filesystem::remove_all(korvex);
            ADD_FAILURE() << c.what << ": could not be set up";
            continue;
        }
        PictureWindow pic(40, 6, 2, korvex);
        const std::size_t before = poster.seen().size();
        for (const char* name : {"FAX on 2026-12-16 at 14-05.BMP", "FAX on 2026-12-16 at 14-25.BMP"})
            WriteBmp(name, nullptr, nullptr, &pic.w, poster);
        umount(korvex.c_str());
        std::filesystem::remove_all(korvex);
        EXPECT_TRUE(std::filesystem::exists(fallback + "/FAX on 2026-12-16 at 14-05.BMP")) << c.what;
        EXPECT_TRUE(std::filesystem::exists(fallback + "/FAX on 2026-12-16 at 14-25.BMP")) << c.what;
        const auto seen = poster.seen();
        ASSERT_EQ(seen.size(), before + 1) << c.what; // one box for the two pictures
        const ErrorBox box = ComposeErrorBox(seen.back().mp1, seen.back().mp2, {});
        EXPECT_EQ(box.caption, "Picture saved in another folder") << c.what;
        EXPECT_NE(box.text.find("The folder " + korvex + " cannot be used: "), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.why), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("saved in " + fallback + " as FAX on 2026-12-16 at 14-05.BMP"), std::string::npos)
            << box.text;
    }
    SetFallbackPictureFolder("");
}

TEST_F(WriteBmpTest, AMissingFolderIsMadeAgain)
{
    PictureWindow pic(40, 6, 2, dir.file("KORVEX"));
    WriteBmp("a.BMP", nullptr, nullptr, &pic.w, poster);
    EXPECT_TRUE(poster.seen().empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("KORVEX/a.BMP")));
}

// A kill during a save leaves the temporary file: a complete picture gets the
// name it was to have (or a recovered name), a fragment is removed once old,
// and a file its writer still holds is left alone.
TEST_F(WriteBmpTest, APictureCutOffByAKillIsRecovered)
{
    PictureWindow pic(40, 6, 16, dir.path());
    const auto image = EncodeBmpFile(*pic.w.hbm, pic.w.aptlSBase, pic.w.aptlSMax, 16, false);
    auto plant = [&](const char* name, std::size_t bytes, const char* target, time_t age) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(bytes));
        if (target)
            setxattr(path.c_str(), "user.korvanel.target", target, std::strlen(target), 0);
        const timeval when[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        utimes(path.c_str(), when);
    };
    plant(".korvanel-AAAAAA", image.size(), "FAX on 2026-12-16 at 14-05.BMP", 10);
    plant(".korvanel-BBBBBB", image.size(), nullptr, 10);
    plant(".korvanel-CCCCCC", image.size() / 2, "FAX on 2026-12-16 at 15-05.BMP", 120);
    plant(".korvanel-DDDDDD", image.size() / 2, nullptr, 10); // young: its writer may not have locked it yet
    plant(".korvanel-EEEEEE", image.size(), "FAX on 2026-12-16 at 16-05.BMP", 10);
    const int held = open(dir.file(".korvanel-EEEEEE").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0); // a save in progress

    const RecoveryReport report = RecoverInterruptedSaves(dir.path());
    close(held);
    std::tm t{};
    const time_t tenAgo = time(nullptr) - 10;
    localtime_r(&tenAgo, &t);
    char recovered[64];
    std::snprintf(recovered, sizeof recovered, "FAX recovered on %04d-%02d-%02d at %02d-%02d.BMP", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
    auto names = dir.names();
    std::sort(names.begin(), names.end());
    // Each recovered picture gets a description made from it.
    const std::string recoveredJson = std::string(recovered).substr(0, std::strlen(recovered) - 4) + ".json";
    EXPECT_EQ(names, (std::vector<std::string>{".korvanel-DDDDDD", ".korvanel-EEEEEE", "FAX on 2026-12-16 at 14-05.BMP",
                                               "FAX on 2026-12-16 at 14-05.json", recovered, recoveredJson}));
    EXPECT_NE(ReadFile(dir.file("FAX on 2026-12-16 at 14-05.json")).size(), 0u);
    EXPECT_EQ(report.recovered.size(), 2u);
    EXPECT_EQ(report.removed, 1);
    EXPECT_EQ(ReadFile(dir.file("FAX on 2026-12-16 at 14-05.BMP")), image);
    const std::string told = DescribeRecovery(report, dir.path());
    EXPECT_NE(told.find("2 pictures whose save was cut off were recovered in " + dir.path()), std::string::npos);
    EXPECT_NE(told.find("FAX on 2026-12-16 at 14-05.BMP"), std::string::npos);

    // The next save into the folder recovers too, and says so.
    plant(".korvanel-FFFFFF", image.size(), "FAX on 2026-12-16 at 14-05.BMP", 10);
    WriteBmp("a.BMP", nullptr, nullptr, &pic.w, poster);
    EXPECT_TRUE(std::filesystem::exists(dir.file("FAX on 2026-12-16 at 14-05 (2).BMP")));
    ASSERT_EQ(poster.seen().size(), 1u);
    EXPECT_EQ(ComposeErrorBox(poster.seen()[0].mp1, poster.seen()[0].mp2, {}).caption, "Pictures recovered");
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
    const ErrorBox box = ComposeErrorBox(seen[0].mp1, seen[0].mp2, {});
    EXPECT_EQ(box.caption, "Unable to open the file");
    EXPECT_NE(box.text.find(small.path() + " cannot be used: the disk is full"), std::string::npos) << box.text;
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

TEST_F(WriteBmpTest, PngNamesGoThroughTheEncoderAndTheSameSafeWrite)
{
    int fails = 0;
    SetPngEncoder([&](const platform::Bitmap& bm, PointL base, PointL max, unsigned n, std::vector<std::uint8_t>& f) {
        const std::string got =
            std::to_string(bm.width()) + " " + std::to_string(max.y - base.y + 1) + " " + std::to_string(n);
        f.assign(got.begin(), got.end());
        return fails;
    });
    auto text = [](const std::string& path) {
        const auto bytes = ReadFile(path);
        return std::string(bytes.begin(), bytes.end());
    };
    PictureWindow pic(40, 6, 16, dir.path());
    // "Save as" chart.PNG, and Save of a PNG on show: PNG bytes, never a bitmap under a PNG name.
    WriteBmp(nullptr, dir.file("chart.PNG").c_str(), nullptr, &pic.w, poster);
    EXPECT_EQ(text(dir.file("chart.PNG")), "40 6 16");
    WriteBmp("shown.png", nullptr, nullptr, &pic.w, poster);
    EXPECT_EQ(text(dir.file("shown.png")), "40 6 16");

    // An encoder that fails: its message, and the file already there stays whole.
    fails = ENOMEM;
    WriteBmp(nullptr, dir.file("chart.PNG").c_str(), nullptr, &pic.w, poster);
    ASSERT_EQ(poster.seen().size(), 1u);
    EXPECT_EQ(poster.seen()[0].mp1, platform::makeLong(IDS_UNABLE_TO_OPEN, ENOMEM));
    EXPECT_EQ(text(dir.file("chart.PNG")), "40 6 16");
}

} // namespace
