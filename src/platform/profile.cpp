#include "platform/profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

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

Profile Profile::load(const std::string& path)
{
    Profile p;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return p;
    std::string line;
    std::string section;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            inSection = true;
            continue;
        }
        const auto eq = line.find('=');
        if (!inSection || eq == std::string::npos)
            continue;
        p.sections_[section][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return p;
}

std::optional<std::string> Profile::text(const std::string& app, const std::string& key) const
{
    auto s = sections_.find(app);
    if (s == sections_.end())
        return std::nullopt;
    auto k = s->second.find(key);
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

void Profile::setText(const std::string& app, const std::string& key, const std::string& value)
{
    sections_[app][key] = value;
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
    std::ostringstream out;
    for (const auto& [section, entries] : sections_) {
        out << '[' << section << "]\n";
        for (const auto& [key, value] : entries)
            out << key << '=' << value << '\n';
        out << '\n';
    }
    const std::string body = out.str();
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return std::strerror(errno);
    const bool written = std::fwrite(body.data(), 1, body.size(), f) == body.size();
    const int err = errno;
    if (std::fclose(f) != 0 || !written) {
        std::remove(tmp.c_str());
        return std::strerror(written ? errno : err);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        std::remove(tmp.c_str());
        return std::strerror(e);
    }
    return {};
}

} // namespace platform
