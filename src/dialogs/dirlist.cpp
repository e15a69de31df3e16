#include "dialogs/dirlist.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "picture/longname.h"

namespace {

// File systems of the kernel and of the system itself, never user files.
const std::set<std::string> kPseudo = {
    "autofs",     "binfmt_misc", "bpf",       "cgroup",    "cgroup2", "configfs", "debugfs",  "devpts",
    "devtmpfs",   "efivarfs",    "fusectl",   "hugetlbfs", "mqueue",  "nsfs",     "proc",     "pstore",
    "rpc_pipefs", "securityfs",  "selinuxfs", "sysfs",     "tracefs", "ramfs",    "squashfs",
};

bool under(const std::string& path, const char* top)
{
    const std::size_t n = std::strlen(top);
    return path.compare(0, n, top) == 0 && (path.size() == n || path[n] == '/');
}

// /proc/mounts writes a space as \040, a tab as \011, a backslash as \134.
std::string unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool lessText(const std::string& a, const std::string& b)
{
    const int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string JoinPath(const std::string& dir, const std::string& name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

std::vector<std::string> BrowsableMounts(const std::string& mountsText)
{
    std::set<std::string> mounts{"/"};
    std::istringstream in(mountsText);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type))
            continue;
        point = unescape(point);
        if (kPseudo.count(type) || under(point, "/proc") || under(point, "/sys") || under(point, "/dev") ||
            (under(point, "/run") && !under(point, "/run/media")) || under(point, "/boot"))
            continue;
        // Memory file systems hold user files only where users put them.
        if (type == "tmpfs" && point != "/tmp" && !under(point, "/media") && !under(point, "/mnt"))
            continue;
        mounts.insert(point);
    }
    std::vector<std::string> out(mounts.begin(), mounts.end());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> BrowsableMounts()
{
    std::ifstream f("/proc/self/mounts");
    std::stringstream text;
    text << f.rdbuf();
    return BrowsableMounts(text.str());
}

std::string MountOf(const std::string& dir, const std::vector<std::string>& mounts)
{
    std::string best = "/";
    for (const std::string& m : mounts)
        if (under(dir, m.c_str()) && m.size() > best.size())
            best = m;
    return best;
}

bool ListDirectories(const std::string& dir, DirListing& out)
{
    out = DirListing{};
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), &closedir);
    if (!d)
        return false;
    // The directory and every ancestor up to the root, ascending: a parent
    // sorts before its children.
    for (std::string p = dir;;) {
        out.entries.push_back(p);
        if (p == "/")
            break;
        const std::size_t cut = p.rfind('/');
        p = cut == 0 ? "/" : p.substr(0, cut);
    }
    std::sort(out.entries.begin(), out.entries.end());
    out.selected = out.entries.size() - 1;
    std::vector<std::string> subs;
    while (const dirent* e = readdir(d.get())) {
        if (e->d_name[0] == '.')
            continue;
        const std::string path = JoinPath(dir, e->d_name);
        if (e->d_type == DT_DIR || ((e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) && isDirectory(path)))
            subs.push_back(path);
    }
    std::sort(subs.begin(), subs.end(), lessText);
    out.subdirs = static_cast<int>(subs.size());
    out.entries.insert(out.entries.end(), subs.begin(), subs.end());
    return true;
}

std::vector<PictureEntry> ListPictureFiles(const std::string& dir)
{
    std::vector<PictureEntry> files;
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), &closedir);
    if (!d)
        return files;
    while (const dirent* e = readdir(d.get())) {
        const std::string name = e->d_name;
        if (name[0] == '.' || name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".bmp") != 0)
            continue;
        struct stat st {};
        if (stat(JoinPath(dir, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        char longName[256];
        std::snprintf(longName, sizeof longName, "%s", name.c_str());
        PictureEntry entry{name, name};
        if (GetExtendedAttribute(longName, dir.c_str(), nullptr) && name != longName)
            entry.text = std::string(longName) + " | " + name;
        files.push_back(std::move(entry));
    }
    std::sort(files.begin(), files.end(),
              [](const PictureEntry& a, const PictureEntry& b) { return lessText(a.text, b.text); });
    return files;
}
