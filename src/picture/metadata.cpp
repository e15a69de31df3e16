#include "picture/metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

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

int writeAll(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR)
            return errno;
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    return 0;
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
    const std::string path = MetadataPathFor(picturePath);
    const std::size_t slash = path.rfind('/');
    // The temporary name is the one the picture writer uses, so a file left
    // by a crash is cleared away with its own.
    std::string tmp = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/.korvanel-XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return errno;
    fchmod(fd, 0644);
    int err = writeAll(fd, MetadataJson(m));
    if (err == 0 && fsync(fd) != 0)
        err = errno;
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && std::rename(tmp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err != 0)
        unlink(tmp.c_str());
    return err;
}
