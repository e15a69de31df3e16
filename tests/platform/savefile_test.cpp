#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/savefile.h"

namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korvanel-replace-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    static std::string read(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // Nothing but the expected names: no temporary file is left behind.
    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    std::string dir;
};

TEST_F(ReplaceFileTest, ANewFileAndAnOldOneKeepingItsMode)
{
    ASSERT_EQ(savefile::ReplaceFile(path("new.ini"), "one\n"), 0);
    EXPECT_EQ(read(path("new.ini")), "one\n");
    ASSERT_EQ(::chmod(path("new.ini").c_str(), 0600), 0);
    ASSERT_EQ(savefile::ReplaceFile(path("new.ini"), "two\n"), 0);
    EXPECT_EQ(read(path("new.ini")), "two\n");
    struct stat st {};
    ASSERT_EQ(::stat(path("new.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, ALinkIsFollowedAndStays)
{
    fs::create_directory(path("real"));
    write(path("real/settings.ini"), "old\n");
    fs::create_symlink("real/settings.ini", path("link.ini"));
    ASSERT_EQ(savefile::ReplaceFile(path("link.ini"), "new\n"), 0);
    EXPECT_TRUE(fs::is_symlink(path("link.ini")));
    EXPECT_EQ(read(path("real/settings.ini")), "new\n");
    // A dangling link gets its target made.
    fs::create_symlink("real/later.ini", path("later.ini"));
    ASSERT_EQ(savefile::ReplaceFile(path("later.ini"), "made\n"), 0);
    EXPECT_TRUE(fs::is_symlink(path("later.ini")));
    EXPECT_EQ(read(path("real/later.ini")), "made\n");
}

TEST_F(ReplaceFileTest, WhatIsNotAWritableRegularFileIsLeftAsItIs)
{
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    EXPECT_EQ(savefile::ReplaceFile(path("pipe"), "x"), EINVAL);
    EXPECT_TRUE(fs::is_fifo(path("pipe")));
    fs::create_directory(path("folder"));
    EXPECT_EQ(savefile::ReplaceFile(path("folder"), "x"), EISDIR);
    // Read-only for everyone: kept also when the writer could override it (root).
    write(path("locked.ini"), "mine\n");
    ASSERT_EQ(::chmod(path("locked.ini").c_str(), 0444), 0);
    EXPECT_EQ(savefile::ReplaceFile(path("locked.ini"), "x"), EACCES);
    EXPECT_EQ(read(path("locked.ini")), "mine\n");
    EXPECT_EQ(savefile::ReplaceFile(path("missing/file"), "x"), ENOENT);
    EXPECT_EQ(entries(), 3u);
}

} // namespace
