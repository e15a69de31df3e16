// What the open dialog lists, without Qt: the mounted file systems a user
// would browse (in place of drive letters), a directory with its ancestors
// and subdirectories, and the picture files of a directory by their long
// names. Paths are absolute, with "/" as the root; nothing here changes the
// process's current directory.
#pragma once

#include <string>
#include <vector>

// Mount points of /proc/self/mounts text that hold user files: pseudo and
// kernel file systems are left out. Ascending; "/" is always there.
std::vector<std::string> BrowsableMounts(const std::string& mountsText);
std::vector<std::string> BrowsableMounts();

// The mount point that holds dir: the longest one that is dir or an ancestor.
std::string MountOf(const std::string& dir, const std::vector<std::string>& mounts);

struct DirListing {
    std::vector<std::string> entries; // the root, ancestors and dir ascending, then its subdirectories
    std::size_t selected = 0;         // the entry of dir itself
    int subdirs = 0;                  // subdirectories listed
};

// Lists dir (absolute, no trailing "/" except the root). Hidden
// subdirectories (".name") are left out, "." and ".." with them. False when
// the directory cannot be read.
bool ListDirectories(const std::string& dir, DirListing& out);

struct PictureEntry {
    std::string text;  // the file name, or "long name | file name"
    std::string fname; // the file name itself
};

// The ordinary files of dir ending in ".BMP" in any case, each by its long
// name where it has one that differs from the file name, in ascending order
// of their texts.
std::vector<PictureEntry> ListPictureFiles(const std::string& dir);

// dir + "/" + name, without doubling the root's slash.
std::string JoinPath(const std::string& dir, const std::string& name);
