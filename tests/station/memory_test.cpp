#include "station/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

using namespace station;

namespace {

std::string TempPath(const char* name)
{
    return ::testing::TempDir() + "/" + std::to_string(::getpid()) + "-" + name;
}

TEST(StationMemory, KeptPerStationAcrossLoadsWithTheUsersLines)
{
    const std::string path = TempPath("stations.memory");
    {
        std::ofstream(path) << "# kept by hand\n[Other]\nnote=mine\n";
    }
    {
        MemoryFile file(path);
        EXPECT_TRUE(file.get("DWD Pinneberg").empty());
        Memory m;
        m.toneOffsetHz = -40.0;
        m.slantPer100 = 3.41;
        m.linesPerMinute = 120;
        m.ioc = 576;
        m.updated = 1797451200;
        file.put("DWD Pinneberg", m);
        ASSERT_EQ(file.save(), "");
    }
    const Memory m = MemoryFile(path).get("DWD Pinneberg");
    EXPECT_EQ(m.toneOffsetHz, -40.0);
    EXPECT_EQ(m.slantPer100, 3.41);
    EXPECT_EQ(m.linesPerMinute, 120);
    EXPECT_EQ(m.ioc, 576);
    EXPECT_EQ(m.updated, 1797451200);
    EXPECT_TRUE(MemoryFile(path).notFollowed().empty());
    {
        MemoryFile file(path);
        file.setNotFollowed({"NOAA Boston", "NOAA Kodiak"});
        ASSERT_EQ(file.save(), "");
    }
    EXPECT_EQ(MemoryFile(path).notFollowed(), (std::vector<std::string>{"NOAA Boston", "NOAA Kodiak"}));
    EXPECT_EQ(MemoryText(m), "tone offset -40.00 Hz, slant 3.41 dots per 100 lines, 120 lpm, IOC 576");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("# kept by hand\n[Other]\nnote=mine\n"), std::string::npos);
    std::remove(path.c_str());
}

TEST(StationMemory, AFigureDamagedByHandIsNotUsed)
{
    const std::string path = TempPath("damaged.memory");
    std::ofstream(path) << "[A]\nslant_dots_per_100_lines=lots\nlines_per_minute=-5\ntone_offset_hz=12.5\n";
    const Memory m = MemoryFile(path).get("A");
    EXPECT_FALSE(m.slantPer100);
    EXPECT_EQ(m.linesPerMinute, 0);
    EXPECT_EQ(m.toneOffsetHz, 12.5);
    std::remove(path.c_str());
}

TEST(StationMemory, LiesBesideTheStationFile)
{
    EXPECT_EQ(MemoryPathFor("/home/u/stations.txt"), "/home/u/stations.memory");
    EXPECT_EQ(MemoryPathFor("stations"), "stations.memory");
    EXPECT_EQ(MemoryPathFor("/a.b/stations"), "/a.b/stations.memory");
    EXPECT_EQ(MemoryPathFor("/a/.stations"), "/a/.stations.memory");
}

} // namespace
