#include "picture/metadata.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/savefile.h"

namespace {

// A JSON string; bytes that are not UTF-8 become U+FFFD.
void appendString(std::string& out, const std::string& s)
{
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // The length of a well-formed sequence starting here, or 0.
            std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
            for (std::size_t k = 1; k < n; ++k)
                if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                    n = 0;
            if (n == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(s, i, n);
                i += n;
            }
        }
    }
    out += '"';
}

// Locale-independent, two decimals at most.
void appendNumber(std::string& out, double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    std::string s(buf, r.ptr);
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.'))
        s.pop_back();
    out += s == "-0" ? "0" : s;
}

void key(std::string& out, const char* name)
{
    out += out.size() > 1 ? ",\n  \"" : "\n  \"";
    out += name;
    out += "\": ";
}

std::string isoUtc(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

} // namespace

std::string MetadataJson(const PictureMetadata& m)
{
    std::string out = "{";
    key(out, "picture");
    appendString(out, m.picture);
    key(out, "start");
    appendString(out, isoUtc(m.start));
    key(out, "lines_per_minute");
    out += std::to_string(m.linesPerMinute);
    if (!m.lineRate.empty()) {
        key(out, "line_rate");
        appendString(out, m.lineRate);
    }
    if (m.ioc) {
        key(out, "ioc");
        out += std::to_string(m.ioc);
    }
    key(out, "dots_per_line");
    out += std::to_string(m.dotsPerLine);
    key(out, "grey_levels");
    out += std::to_string(m.greyLevels);
    key(out, "rows");
    out += std::to_string(m.rows);
    key(out, "sample_rate");
    out += std::to_string(m.sampleRate);
    if (!m.frontEnd.empty()) {
        key(out, "front_end");
        appendString(out, m.frontEnd);
    }
    if (m.phasing) {
        key(out, "phasing");
        out += *m.phasing ? "\"found\"" : "\"forced\"";
    }
    if (m.snrDb) {
        key(out, "snr_db");
        appendNumber(out, *m.snrDb);
    }
    if (m.slant) {
        key(out, "slant_dots_per_100_lines");
        appendNumber(out, *m.slant);
    }
    if (m.slantResidual) {
        key(out, "slant_residual_dots_per_100_lines");
        appendNumber(out, *m.slantResidual);
    }
    if (m.bandwidthHz) {
        key(out, "bandwidth_hz");
        appendNumber(out, *m.bandwidthHz);
    }
    if (m.rowsRepaired) {
        key(out, "rows_repaired");
        out += std::to_string(*m.rowsRepaired);
    }
    if (m.carrierHz) {
        key(out, "carrier_hz");
        appendNumber(out, *m.carrierHz);
    }
    if (!m.tones.empty()) {
        key(out, "tones_hz");
        out += "{";
        for (std::size_t i = 0; i < m.tones.size(); ++i) {
            out += i ? ", " : "";
            appendString(out, m.tones[i].first);
            out += ": ";
            appendNumber(out, m.tones[i].second);
        }
        out += "}";
    }
    const auto text = [&out](const char* name, const std::string& value) {
        if (!value.empty()) {
            key(out, name);
            appendString(out, value);
        }
    };
    text("station", m.station);
    text("call_sign", m.callSign);
    if (m.frequencyKhz) {
        key(out, "frequency_khz");
        appendNumber(out, *m.frequencyKhz);
    }
    text("title", m.title);
    if (m.slot)
        text("slot", isoUtc(m.slot));
    if (m.snrRowsEvery && !m.snrRowsDb.empty()) {
        key(out, "snr_rows");
        out += "{\"every\": " + std::to_string(m.snrRowsEvery) + ", \"db\": [";
        for (std::size_t i = 0; i < m.snrRowsDb.size(); ++i) {
            out += i ? ", " : "";
            if (std::isfinite(m.snrRowsDb[i]))
                appendNumber(out, m.snrRowsDb[i]);
            else
                out += "null";
        }
        out += "]}";
    }
    for (const auto& [name, json] : m.extra) {
        key(out, name.c_str());
        out += json;
    }
    out += "\n}\n";
    return out;
}

std::string MetadataPathFor(const std::string& picturePath)
{
    const std::size_t slash = picturePath.rfind('/');
    const std::size_t dot = picturePath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? picturePath.substr(0, dot) : picturePath) + ".json";
}

int WriteMetadata(const std::string& picturePath, const PictureMetadata& m)
{
    // Through the picture writer's temporary files, so a description cut off
    // by a crash is finished or cleared away with the pictures.
    return savefile::ReplaceFile(MetadataPathFor(picturePath), MetadataJson(m));
}
