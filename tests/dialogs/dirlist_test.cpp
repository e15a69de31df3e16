// What the open dialog lists: mounted file systems in place of drives, a
// directory with its ancestors and subdirectories, and picture files by
// their long names, on a tree made by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../picture/picture_fixtures.h"
#include "dialogs/dirlist.h"
#include "picture/longname.h"

namespace {

namespace fs = std::filesystem;
using picture_test::ScratchDir;

TEST(DirList, MountsAUserBrowsesInAscendingOrder)
{
    const std::string mounts = "overlay / overlay rw 0 0\n"
                               "proc /proc proc rw 0 0\n"
                               "sysfs /sys sysfs rw 0 0\n"
                               "tmpfs /dev/shm tmpfs rw 0 0\n"
                               "tmpfs /run tmpfs rw 0 0\n"
                               "/dev/sda2 /home ext4 rw 0 0\n"
                               "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
                               "tmpfs /tmp tmpfs rw 0 0\n"
                               "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                               "/dev/sda1 /boot/efi vfat rw 0 0\n";
    EXPECT_EQ(BrowsableMounts(mounts), (std::vector<std::string>{"/", "/home", "/media/usb stick", "/tmp"}));
    EXPECT_EQ(BrowsableMounts(""), std::vector<std::string>{"/"});
    const std::vector<std::string> m{"/", "/home", "/media/usb stick"};
    EXPECT_EQ(MountOf("/home/u/charts", m), "/home");
    EXPECT_EQ(MountOf("/homework", m), "/");
    EXPECT_EQ(MountOf("/media/usb stick", m), "/media/usb stick");
    EXPECT_EQ(MountOf("/", m), "/");
}

TEST(DirList, DirectoryWithAncestorsThenItsSubdirectories)
{
    ScratchDir tmp;
    const std::string deep = tmp.path() + "/MAPS/2024";
    for (const char* d : {"zeta", "a.b", "Alpha", ".hidden"})
        fs::create_directories(deep + "/" + d);
    std::ofstream(deep + "/file.BMP") << "x";

    DirListing l;
    ASSERT_TRUE(ListDirectories(deep, l));
    std::vector<std::string> want;
    for (std::string p = deep; p != "/"; p = fs::path(p).parent_path().string())
        want.insert(want.begin(), p);
    want.insert(want.begin(), "/");
    ASSERT_GE(l.entries.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(l.entries.begin(), l.entries.begin() + static_cast<long>(want.size())), want);
    EXPECT_EQ(l.entries[l.selected], deep);
    EXPECT_EQ(l.subdirs, 3);
    EXPECT_EQ(std::vector<std::string>(l.entries.end() - 3, l.entries.end()),
              (std::vector<std::string>{deep + "/a.b", deep + "/Alpha", deep + "/zeta"}));

    ASSERT_TRUE(ListDirectories("/", l));
    EXPECT_EQ(l.entries[0], "/");
    EXPECT_EQ(l.selected, 0u);
    EXPECT_GT(l.subdirs, 0);
    EXPECT_EQ(static_cast<std::size_t>(l.subdirs), l.entries.size() - 1);
    EXPECT_NE(std::find(l.entries.begin(), l.entries.end(), "/tmp"), l.entries.end());

    EXPECT_FALSE(ListDirectories(tmp.path() + "/gone", l));
}

TEST(DirList, PictureFilesByLongNameWithTheirFileNames)
{
    ScratchDir tmp;
    auto make = [&](const std::string& name, const char* longName) {
        std::ofstream(tmp.file(name)) << "x";
        if (longName) {
            ASSERT_EQ(SetLongNameAttribute(tmp.file(name).c_str(), longName), 0);
        }
    };
    make("FAX00002.BMP", "FAX on 2024-03-07 at 14-05.BMP");
    make("FAX00001.BMP", "FAX on 2024-03-07 at 09-00.BMP");
    make("same.BMP", "same.BMP");
    make("plain.bmp", nullptr);
    make("bar.BMP", "a | b");
    make("notes.txt", nullptr);
    make(".hidden.BMP", nullptr);
    fs::create_directory(tmp.file("dir.BMP"));

    std::vector<std::string> texts, names;
    for (const PictureEntry& e : ListPictureFiles(tmp.path())) {
        texts.push_back(e.text);
        names.push_back(e.fname);
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"a | b | bar.BMP", "FAX on 2024-03-07 at 09-00.BMP | FAX00001.BMP",
                                        "FAX on 2024-03-07 at 14-05.BMP | FAX00002.BMP", "plain.bmp", "same.BMP"}));
    EXPECT_EQ(names, (std::vector<std::string>{"bar.BMP", "FAX00001.BMP", "FAX00002.BMP", "plain.bmp", "same.BMP"}));
    EXPECT_TRUE(ListPictureFiles(tmp.path() + "/gone").empty());
}

} // namespace
