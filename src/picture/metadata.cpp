#include "picture/metadata.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "picture/jsontext.h"
#include "platform/savefile.h"

namespace {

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
    out += JsonQuote(m.picture);
    key(out, "start");
    out += JsonQuote(isoUtc(m.start));
    key(out, "lines_per_minute");
    out += std::to_string(m.linesPerMinute);
    if (!m.lineRate.empty()) {
        key(out, "line_rate");
        out += JsonQuote(m.lineRate);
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
        out += JsonQuote(m.frontEnd);
    }
    if (m.phasing) {
        key(out, "phasing");
        out += *m.phasing ? "\"found\"" : "\"forced\"";
    }
    if (m.snrDb) {
        key(out, "snr_db");
        out += JsonNumber(*m.snrDb);
    }
    if (m.slant) {
        key(out, "slant_dots_per_100_lines");
        out += JsonNumber(*m.slant);
    }
    if (m.slantResidual) {
        key(out, "slant_residual_dots_per_100_lines");
        out += JsonNumber(*m.slantResidual);
    }
    if (m.bandwidthHz) {
        key(out, "bandwidth_hz");
        out += JsonNumber(*m.bandwidthHz);
    }
    if (m.rowsRepaired) {
        key(out, "rows_repaired");
        out += std::to_string(*m.rowsRepaired);
    }
    if (m.carrierHz) {
        key(out, "carrier_hz");
        out += JsonNumber(*m.carrierHz);
    }
    if (!m.tones.empty()) {
        key(out, "tones_hz");
        out += "{";
        for (std::size_t i = 0; i < m.tones.size(); ++i) {
            out += i ? ", " : "";
            out += JsonQuote(m.tones[i].first);
            out += ": ";
            out += JsonNumber(m.tones[i].second);
        }
        out += "}";
    }
    const auto text = [&out](const char* name, const std::string& value) {
        if (!value.empty()) {
            key(out, name);
            out += JsonQuote(value);
        }
    };
    text("station", m.station);
    text("call_sign", m.callSign);
    if (m.frequencyKhz) {
        key(out, "frequency_khz");
        out += JsonNumber(*m.frequencyKhz);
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
                out += JsonNumber(m.snrRowsDb[i]);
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
