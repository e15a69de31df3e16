// The settings file as an unattended receiver meets it: damaged entries
// reported and kept beside it, the user's own lines kept, values that would
// exhaust memory refused, a start directory that can be read but not written,
// and two programs writing at once.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/profile.h"
#include "records/limits.h"
#include "records/settingsfile.h"

namespace {

namespace fs = std::filesystem;

std::string Hex(const SAVDATA& s)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    const auto* b = reinterpret_cast<const std::uint8_t*>(&s);
    for (std::size_t i = 0; i < sizeof s; ++i) {
        hex.push_back(digits[b[i] >> 4]);
        hex.push_back(digits[b[i] & 15]);
    }
    return hex;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/korvanel-settings-XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/korvanel.ini";
        SetDefaultSettings(mine);
        mine.usLinepels = 1808;
        mine.usColour = 64;
        mine.usLinesmin = 60;
        mine.usHalfline = HalfLineFor(mine);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string dir, path;
    SAVDATA mine{};
};

TEST_F(SettingsFileTest, ADamagedEntryIsReportedKeptBesideAndItsNeighboursSurvive)
{
    const std::string good = Hex(mine);
    std::string otherVersion = good;
    otherVersion[1] = 'f'; // version 0x6F
    const struct {
        const char* what;
        std::string entry;
        const char* says;
    } cases[] = {
        {"short", good.substr(0, 160), "holds 80 bytes instead of 88"},
        {"long", good + "00", "holds 89 bytes instead of 88"},
        {"bad digit", good.substr(0, 100) + "zz" + good.substr(102), "not a string of hex digits"},
        {"other version", otherVersion, "version 0x6F"},
    };
    int copies = 0;
    for (const auto& c : cases) {
        // Each damaged file is kept under a name of its own: .bad, .bad.2, ...
        const std::string copy = path + ".bad" + (copies++ ? "." + std::to_string(copies) : std::string());
        const std::string file = "; my receiver\n[KORVANEL]\nPARMS=" + c.entry + "\nFrontEnd=robust\n\n[Mine]\nx=1\n";
        std::ofstream(path) << file;
        SAVDATA s{};
        const SettingsLoad load = LoadSettingsFile(path, s);
        EXPECT_TRUE(load.defaults) << c.what;
        EXPECT_NE(load.problem.find(path), std::string::npos) << c.what << ": " << load.problem;
        EXPECT_NE(load.problem.find(c.says), std::string::npos) << c.what << ": " << load.problem;
        EXPECT_NE(load.problem.find(copy + "."), std::string::npos) << c.what << ": " << load.problem;
        EXPECT_EQ(Read(copy), file) << c.what;
        EXPECT_EQ(s.usLinepels, 1102) << c.what;

        // Written back at the end: the record mended, every other line as it was.
        ASSERT_EQ(WriteSettingsFile({path, path}, s), "") << c.what;
        EXPECT_EQ(Read(path), "; my receiver\n[KORVANEL]\nPARMS=" + Hex(s) + "\nFrontEnd=robust\n\n[Mine]\nx=1\n")
            << c.what;
    }

    std::ofstream(path) << "[KORVANEL]\nPARMS=" << good << "\n";
    SAVDATA s{};
    const SettingsLoad load = LoadSettingsFile(path, s);
    EXPECT_FALSE(load.defaults);
    EXPECT_EQ(load.problem, "");
    EXPECT_EQ(s.usLinepels, 1808);
    fs::remove(path);
    EXPECT_TRUE(LoadSettingsFile(path, s).defaults); // first run: nothing to report
    EXPECT_EQ(LoadSettingsFile(path, s).problem, "");
}

TEST_F(SettingsFileTest, SettingsThatWouldExhaustMemoryAreRefused)
{
    // The largest values loading once accepted: a 4.3 GB bitmap.
    SAVDATA huge = mine;
    huge.usLinepels = 65535;
    huge.usMaxlines = 32767;
    huge.usColour = 256;
    std::ofstream(path) << "[KORVANEL]\nPARMS=" << Hex(huge) << "\n";
    SAVDATA s{};
    const SettingsLoad load = LoadSettingsFile(path, s);
    EXPECT_FALSE(load.defaults);
    EXPECT_NE(load.problem.find("Dots per line 65535 (100 to 4096 allowed)"), std::string::npos) << load.problem;
    EXPECT_NE(load.problem.find("Picture length 32767 (10 to 8000 allowed)"), std::string::npos) << load.problem;
    EXPECT_LE(PictureBitmapBytes(s.usLinepels, s.usMaxlines, s.usColour), kMaxPictureBitmapBytes);
    EXPECT_EQ(s.usColour, 256); // what was fine is kept
    EXPECT_EQ(s.usLinesmin, 60);

    // Every value the table accepts stays within the bound.
    EXPECT_LE(PictureBitmapBytes(kDotsPerLine.hi, kMaxLines.hi, kGreyLevels.hi), kMaxPictureBitmapBytes);
    EXPECT_FALSE(kDotsPerLine.accepts(kDotsPerLine.hi + 1));
    EXPECT_FALSE(kMaxLines.accepts(kMaxLines.hi + 1));
}

TEST_F(SettingsFileTest, TwoProgramsWritingAtOnceBothSucceed)
{
    std::atomic<int> failures{0};
    auto writer = [&](std::uint16_t dots) {
        SAVDATA s = mine;
        s.usLinepels = dots;
        for (int i = 0; i < 200; ++i)
            if (!WriteSettingsFile({path, path}, s).empty())
                ++failures;
    };
    std::thread a(writer, 1808), b(writer, 904);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    SAVDATA s{};
    EXPECT_FALSE(LoadSettingsFile(path, s).defaults);
    EXPECT_TRUE(s.usLinepels == 1808 || s.usLinepels == 904);
    for (const auto& e : fs::directory_iterator(dir)) // no temporary file stays
        EXPECT_EQ(e.path().filename(), "korvanel.ini");
}

TEST_F(SettingsFileTest, AReadableStartDirectoryThatCannotBeWrittenIsRead)
{
    const std::string start = dir + "/start", config = dir + "/config";
    fs::create_directories(start);
    fs::create_directories(config);
    std::ofstream(start + "/korvanel.ini") << "[KORVANEL]\nPARMS=" << Hex(mine) << "\n";
    if (mount(start.c_str(), start.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, start.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        umount(start.c_str());
        GTEST_SKIP() << "a read-only bind mount is not permitted here";
    }
    const SettingsPlaces places = ChooseSettingsPlaces(start, config);
    EXPECT_EQ(places.read, start + "/korvanel.ini");
    EXPECT_EQ(places.write, config + "/korvanel.ini");
    SAVDATA s{};
    EXPECT_FALSE(LoadSettingsFile(places.read, s).defaults);
    EXPECT_EQ(s.usLinepels, 1808);
    s.usLinepels = 904;
    EXPECT_EQ(WriteSettingsFile(places, s), "");

    // The next run reads the newer copy it wrote.
    const SettingsPlaces again = ChooseSettingsPlaces(start, config);
    umount(start.c_str());
    EXPECT_EQ(again.read, config + "/korvanel.ini");
    EXPECT_FALSE(LoadSettingsFile(again.read, s).defaults);
    EXPECT_EQ(s.usLinepels, 904);
}

} // namespace
