#include "station/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace station {

namespace {

std::string Figure(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::optional<double> ReadFigure(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text->c_str(), &end);
    if (*end != '\0' || !std::isfinite(v))
        return std::nullopt;
    return v;
}

int ReadWhole(const std::optional<std::string>& text)
{
    const std::optional<double> v = ReadFigure(text);
    return v && *v > 0 && *v < 10000 ? static_cast<int>(*v) : 0;
}

} // namespace

std::string MemoryPathFor(const std::string& stationFile)
{
    const std::size_t slash = stationFile.rfind('/');
    const std::size_t dot = stationFile.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? stationFile.substr(0, dot) : stationFile) + ".memory";
}

std::string MemoryText(const Memory& m)
{
    std::string text;
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (m.toneOffsetHz)
        add("tone offset " + std::string(*m.toneOffsetHz >= 0 ? "+" : "") + Figure(*m.toneOffsetHz) + " Hz");
    if (m.slantPer100)
        add("slant " + Figure(*m.slantPer100) + " dots per 100 lines");
    if (m.linesPerMinute)
        add(std::to_string(m.linesPerMinute) + " lpm");
    if (m.ioc)
        add("IOC " + std::to_string(m.ioc));
    return text;
}

MemoryFile::MemoryFile(std::string path) : path_(std::move(path)), profile_(platform::Profile::load(path_)) {}

Memory MemoryFile::get(const std::string& station) const
{
    Memory m;
    m.toneOffsetHz = ReadFigure(profile_.text(station, "tone_offset_hz"));
    m.slantPer100 = ReadFigure(profile_.text(station, "slant_dots_per_100_lines"));
    m.linesPerMinute = ReadWhole(profile_.text(station, "lines_per_minute"));
    m.ioc = ReadWhole(profile_.text(station, "ioc"));
    if (const std::optional<double> t = ReadFigure(profile_.text(station, "updated")))
        m.updated = static_cast<std::time_t>(*t);
    return m;
}

void MemoryFile::put(const std::string& station, const Memory& m)
{
    if (m.toneOffsetHz)
        profile_.setText(station, "tone_offset_hz", Figure(*m.toneOffsetHz));
    if (m.slantPer100)
        profile_.setText(station, "slant_dots_per_100_lines", Figure(*m.slantPer100));
    if (m.linesPerMinute)
        profile_.setText(station, "lines_per_minute", std::to_string(m.linesPerMinute));
    if (m.ioc)
        profile_.setText(station, "ioc", std::to_string(m.ioc));
    if (m.updated)
        profile_.setText(station, "updated", std::to_string(static_cast<long long>(m.updated)));
}

// A section no station is likely to be named: ';' separates the names.
constexpr const char* kFollowing = "KORVANEL schedule";

std::vector<std::string> MemoryFile::notFollowed() const
{
    std::vector<std::string> names;
    const std::optional<std::string> text = profile_.text(kFollowing, "not_followed");
    if (!text)
        return names;
    std::size_t from = 0;
    while (from <= text->size()) {
        const std::size_t semi = std::min(text->find(';', from), text->size());
        if (semi > from)
            names.push_back(text->substr(from, semi - from));
        from = semi + 1;
    }
    return names;
}

void MemoryFile::setNotFollowed(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ";") + n;
    profile_.setText(kFollowing, "not_followed", text);
}

std::string MemoryFile::save() const
{
    return profile_.save(path_);
}

} // namespace station
