#include "catalogue/entry.h"

#include <cmath>

#include "catalogue/json.h"

namespace catalogue {

namespace {

unsigned whole(const JsonValue& d, const char* key)
{
    const auto v = d.numberAt(key);
    return v && *v > 0 ? static_cast<unsigned>(std::lround(*v)) : 0;
}

// A name given as text, or as an object with a name or call sign.
std::string nameOf(const JsonValue& d, const char* key)
{
    const JsonValue* v = d.find(key);
    if (!v)
        return {};
    if (v->kind == JsonValue::Kind::kString)
        return v->text;
    for (const char* inner : {"name", "title", "call_sign", "callsign"})
        if (const auto text = v->textAt(inner))
            return *text;
    return {};
}

} // namespace

bool EntryFromJson(const std::string& relPath, const std::string& json, Entry& out, std::string& error)
{
    JsonValue d;
    if (!ParseJson(json, d, error))
        return false;
    if (d.kind != JsonValue::Kind::kObject || !d.textAt("picture")) {
        error = "no picture named in it";
        return false;
    }
    out = Entry{};
    out.path = relPath;
    out.start = d.textAt("start").value_or("");
    out.station = nameOf(d, "station");
    out.title = nameOf(d, "title");
    out.linesPerMinute = whole(d, "lines_per_minute");
    out.ioc = whole(d, "ioc");
    out.dotsPerLine = whole(d, "dots_per_line");
    out.rows = whole(d, "rows");
    out.frontEnd = d.textAt("front_end").value_or("");
    out.snrDb = d.numberAt("snr_db");
    if (const JsonValue* q = d.find("quality"))
        if (const auto score = q->numberAt("score"))
            out.score = static_cast<int>(std::lround(*score));
    out.rejected = d.find("rejected") != nullptr;
    out.json = json;
    return true;
}

} // namespace catalogue
