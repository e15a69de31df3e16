#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/profile.h"
#include "records/savdata.h"

namespace {

std::vector<std::uint8_t> bytesOf(const SAVDATA& s)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&s);
    return {p, p + sizeof s};
}

TEST(Settings, DefaultsAreTheStoredLayout)
{
    SAVDATA s;
    std::memset(reinterpret_cast<unsigned char*>(&s), 0xAB, sizeof s);
    SetDefaultSettings(s);
    const auto b = bytesOf(s);
    // (offset, expected little-endian bytes)
    const struct {
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {0, {0x6E}},
        {4, {0, 0, 0, 0}},  // fFit_Init
        {12, {1, 0, 0, 0}}, // fMonitor
        {30, {8, 0}},       // usSampleBits
        {32, {0x4E, 0x04}}, // usLinepels 1102
        {34, {0x22, 0x56}}, // usSamprate 22050
        {36, {0x88, 0x15}}, // usHalfline 5512
        {38, {0xD0, 0x07}}, // usMaxlines 2000
        {40, {120, 0}},     // usLinesmin
        {42, {5, 0}},       // usDelay
        {44, {95, 0}},      // sCentreFreq
        {48, {8, 0, 0, 0}}, // ulConnectorType
        {64, {0, 0, 0, 0, 0, 0, 0, 0}},
        {72, {2, 0}}, // usColour
        {76, {0, 0, 0, 0, 0, 0, 0, 0}},
        {84, {0, 0}},
        {1, {0xAB, 0xAB, 0xAB}}, // padding untouched
    };
    for (const auto& r : rows)
        for (std::size_t i = 0; i < r.bytes.size(); ++i)
            EXPECT_EQ(b[r.offset + i], r.bytes[i]) << "offset " << r.offset + i;
}

TEST(Settings, LoadRejectsWhatIsNotARecord)
{
    SAVDATA good;
    SetDefaultSettings(good);
    good.usColour = 64;
    good.abReserved[3] = 0x5A;
    auto bytes = bytesOf(good);

    SAVDATA s{};
    EXPECT_TRUE(LoadSettings(s, bytes.data(), bytes.size()));
    EXPECT_EQ(s.usColour, 64);
    EXPECT_EQ(s.abReserved[3], 0x5A); // reserved bytes survive

    auto wrongVersion = bytes;
    wrongVersion[0] = 0x6D;
    const struct {
        const char* what;
        std::vector<std::uint8_t> data;
    } bad[] = {
        {"other version", wrongVersion},
        {"short", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 87)},
        {"empty", {}},
    };
    for (const auto& c : bad) {
        SAVDATA t{};
        EXPECT_FALSE(LoadSettings(t, c.data.data(), c.data.size())) << c.what;
        EXPECT_EQ(t.usColour, 2) << c.what;
        EXPECT_EQ(t.bParm_Version, 0x6E) << c.what;
    }
}

TEST(Settings, UnusableFieldsTakeTheirDefaults)
{
    const struct {
        const char* what;
        void (*spoil)(SAVDATA&);
        bool (*check)(const SAVDATA&);
    } cases[] = {
        {"zero lines per minute", [](SAVDATA& s) { s.usLinesmin = 0; },
         [](const SAVDATA& s) { return s.usLinesmin == 120 && s.usHalfline == 5512; }},
        {"zero dots per line", [](SAVDATA& s) { s.usLinepels = 0; },
         [](const SAVDATA& s) { return s.usLinepels == 1102; }},
        {"sample rate below any input's", [](SAVDATA& s) { s.usSamprate = 7999; },
         [](const SAVDATA& s) { return s.usSamprate == 22050 && s.usHalfline == 5512; }},
        {"line rate beyond any broadcast's", [](SAVDATA& s) { s.usLinesmin = 481; },
         [](const SAVDATA& s) { return s.usLinesmin == 120 && s.usHalfline == 5512; }},
        {"line longer than the sample counters",
         [](SAVDATA& s) {
             s.usSamprate = 48000;
             s.usLinesmin = 30; // 96000 samples a line
         },
         [](const SAVDATA& s) { return s.usSamprate == 22050 && s.usLinesmin == 120 && s.usHalfline == 5512; }},
        {"odd sample width", [](SAVDATA& s) { s.usSampleBits = 12; },
         [](const SAVDATA& s) { return s.usSampleBits == 8; }},
        {"odd grey count", [](SAVDATA& s) { s.usColour = 3; }, [](const SAVDATA& s) { return s.usColour == 2; }},
        {"no lines", [](SAVDATA& s) { s.usMaxlines = 0; }, [](const SAVDATA& s) { return s.usMaxlines == 2000; }},
        {"bitmap height overflows", [](SAVDATA& s) { s.usMaxlines = 40000; },
         [](const SAVDATA& s) { return s.usMaxlines == 2000; }},
        {"centre below every tone", [](SAVDATA& s) { s.sCentreFreq = -1; },
         [](const SAVDATA& s) { return s.sCentreFreq == 95; }},
        {"centre at 20 kHz", [](SAVDATA& s) { s.sCentreFreq = 1000; },
         [](const SAVDATA& s) { return s.sCentreFreq == 95; }},
        {"centre at its type's end", [](SAVDATA& s) { s.sCentreFreq = 32767; },
         [](const SAVDATA& s) { return s.sCentreFreq == 95; }},
        {"skew without denominator",
         [](SAVDATA& s) {
             s.sAdjDirection = 1;
             s.ptlSkew = {300, 0};
         },
         [](const SAVDATA& s) { return s.sAdjDirection == 0; }},
    };
    for (const auto& c : cases) {
        SAVDATA s{};
        SetDefaultSettings(s);
        c.spoil(s);
        EXPECT_TRUE(RepairSettings(s)) << c.what;
        EXPECT_TRUE(c.check(s)) << c.what;
    }
    SAVDATA fine{};
    SetDefaultSettings(fine);
    fine.usSamprate = 44100;
    fine.usLinesmin = 60;
    fine.usHalfline = 22050;
    fine.sCentreFreq = 140; // 2800 Hz, the last allowed
    EXPECT_FALSE(RepairSettings(fine));
    // Rates between the usual ones, as an SDR program or a 48 kHz card gives them.
    fine.usSamprate = 48000;
    fine.usLinesmin = 240;
    fine.usHalfline = 6000;
    EXPECT_FALSE(RepairSettings(fine));
}

TEST(Profile, BinaryEntryRoundTripsAsHex)
{
    const auto dir = std::filesystem::temp_directory_path() / "korvanel-profile-test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "korvanel.ini").string();
    SAVDATA s;
    SetDefaultSettings(s);
    std::memset(s.abPad1, 0, 3);
    std::memset(s.abPad2, 0, 2);
    std::memset(s.abPad3, 0, 2);
    std::memset(s.abPad4, 0, 2);
    platform::Profile p;
    p.setBinary("KORVANEL", "PARMS", reinterpret_cast<const std::uint8_t*>(&s), sizeof s);
    ASSERT_EQ(p.save(path), "");

    std::ifstream in(path);
    std::string section, entry;
    std::getline(in, section);
    std::getline(in, entry);
    EXPECT_EQ(section, "[KORVANEL]");
    ASSERT_EQ(entry.size(), 6u + 176u);
    EXPECT_EQ(entry.substr(0, 14), "PARMS=6e000000");

    auto back = platform::Profile::load(path).binary("KORVANEL", "PARMS");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, bytesOf(s));

    std::ofstream(path) << "\x01\x02garbage\n[KORVANEL\nPARMS=zz\n";
    auto junk = platform::Profile::load(path).binary("KORVANEL", "PARMS");
    EXPECT_FALSE(junk && junk->size() == 88);
    std::filesystem::remove_all(dir);
}

} // namespace
