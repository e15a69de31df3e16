#include "platform/profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "platform/savefile.h"

namespace platform {

namespace {

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool decodeHex(const std::string& s, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    if (s.size() % 2 != 0)
        return false;
    bytes.reserve(s.size() / 2);
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int hi = hexDigit(s[i]);
        const int lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

Profile Profile::load(const std::string& path)
{
    Profile p;
    // Only a regular file is read: a pipe or a device would block or never end.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return p;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return p;
    std::string raw;
    std::string section;
    bool inSection = false;
    while (std::getline(in, raw)) {
        Line line;
        line.raw = raw;
        const std::string t = trim(raw);
        if (!t.empty() && t[0] != ';' && t[0] != '#') {
            if (t.front() == '[' && t.back() == ']') {
                section = t.substr(1, t.size() - 2);
                inSection = true;
                line.header = true;
            } else if (const auto eq = t.find('='); inSection && eq != std::string::npos) {
                line.key = trim(t.substr(0, eq));
                line.value = trim(t.substr(eq + 1));
            }
        }
        line.section = inSection ? section : std::string();
        p.lines_.push_back(std::move(line));
    }
    return p;
}

const Profile::Line* Profile::find(const std::string& app, const std::string& key) const
{
    for (const Line& l : lines_)
        if (!l.key.empty() && l.section == app && l.key == key)
            return &l;
    return nullptr;
}

std::optional<std::string> Profile::text(const std::string& app, const std::string& key) const
{
    if (const Line* l = find(app, key))
        return l->value;
    return std::nullopt;
}

void Profile::setText(const std::string& app, const std::string& key, const std::string& value)
{
    Line entry;
    entry.section = app;
    entry.key = key;
    entry.value = value;
    entry.raw = key + "=" + value;
    if (const Line* l = find(app, key)) {
        lines_[static_cast<std::size_t>(l - lines_.data())] = std::move(entry);
        return;
    }
    // After the last entry of the section, or a new section at the end.
    std::size_t at = lines_.size();
    bool haveSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].section != app)
            continue;
        if (lines_[i].header || !lines_[i].key.empty() || !trim(lines_[i].raw).empty())
            at = i + 1;
        haveSection = true;
    }
    if (!haveSection) {
        if (!lines_.empty() && !trim(lines_.back().raw).empty())
            lines_.push_back(Line{});
        Line header;
        header.raw = "[" + app + "]";
        header.section = app;
        header.header = true;
        lines_.push_back(std::move(header));
        at = lines_.size();
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

std::optional<std::vector<std::uint8_t>> Profile::binary(const std::string& app, const std::string& key) const
{
    auto t = text(app, key);
    if (!t)
        return std::nullopt;
    // A malformed entry reads as far as it is well formed; the caller checks the length.
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < t->size(); i += 2) {
        const int hi = hexDigit((*t)[i]);
        const int lo = hexDigit((*t)[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

void Profile::setBinary(const std::string& app, const std::string& key, const std::uint8_t* data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        hex.push_back(digits[data[i] >> 4]);
        hex.push_back(digits[data[i] & 15]);
    }
    setText(app, key, hex);
}

std::string Profile::save(const std::string& path) const
{
    std::string body;
    for (const Line& l : lines_)
        body += l.raw + '\n';
    switch (const int err = savefile::ReplaceFile(path, body)) {
    case 0: return {};
    case EINVAL: return "it is not a regular file; it is left as it is";
    case EACCES: return "the file may not be written; it is kept as it is";
    default: return std::strerror(err);
    }
}

} // namespace platform
