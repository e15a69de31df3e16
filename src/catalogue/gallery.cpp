#include "catalogue/gallery.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>

#include "catalogue/catalogue.h"
#include "catalogue/htmltext.h"
#include "catalogue/json.h"
#include "catalogue/pictureimage.h"

namespace catalogue {

namespace {

constexpr const char* kStyle = R"(* { box-sizing: border-box; }
body { font: 15px/1.4 system-ui, sans-serif; margin: 0; color: #1d232a; background: #f3f4f6; }
header { padding: 12px 16px; background: #16324f; color: #fff; display: flex; flex-wrap: wrap; gap: 8px 24px;
  align-items: baseline; }
header h1 { font-size: 20px; margin: 0; }
header a { color: #cfe3ff; }
main { padding: 12px 16px; }
.filters { display: flex; flex-wrap: wrap; gap: 8px 16px; margin-bottom: 12px; }
.filters label { display: flex; gap: 6px; align-items: center; }
.grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(200px, 1fr)); gap: 12px; }
.card { background: #fff; border-radius: 6px; box-shadow: 0 1px 3px #0002; overflow: hidden; }
.card[hidden] { display: none; }
.card a { color: inherit; text-decoration: none; display: block; }
.card img { width: 100%; height: auto; aspect-ratio: 3 / 2; object-fit: contain; object-position: top;
  display: block; background: #fff; border-bottom: 1px solid #e3e6ea; }
.card .text { padding: 8px 10px; }
.card .time { font-weight: 600; }
.card .title { color: #4a5561; }
.score { display: inline-block; min-width: 2.2em; text-align: center; border-radius: 4px; padding: 0 4px;
  color: #fff; font-weight: 600; }
.good { background: #2e7d32; } .fair { background: #b26a00; } .poor { background: #b3261e; }
.none { background: #777; }
.empty { color: #4a5561; }
.chart { max-width: 100%; height: auto; background: #fff; border: 1px solid #ccc; display: block; }
table { border-collapse: collapse; margin: 12px 0; background: #fff; }
td, th { text-align: left; padding: 4px 10px; border-bottom: 1px solid #e3e6ea; vertical-align: top; }
.plot { max-width: 640px; width: 100%; height: auto; background: #fff; border: 1px solid #ccc; }
.reason { background: #fdecea; border-left: 4px solid #b3261e; padding: 8px 12px; }
@media (max-width: 480px) {
  .grid { grid-template-columns: 1fr 1fr; gap: 8px; }
  main { padding: 8px; }
}
)";

// Shows only the cards of the station and day chosen.
constexpr const char* kFilterScript = R"(<script>
(function () {
  var station = document.getElementById('station'), day = document.getElementById('day');
  function apply() {
    var cards = document.querySelectorAll('.card'), shown = 0;
    for (var i = 0; i < cards.length; i++) {
      var c = cards[i];
      var ok = (!station.value || c.dataset.station === station.value) && (!day.value || c.dataset.day === day.value);
      c.hidden = !ok;
      if (ok) shown++;
    }
    document.getElementById('shown').textContent = shown;
  }
  station.addEventListener('change', apply);
  day.addEventListener('change', apply);
  apply();
})();
</script>
)";

struct Shown {
    const Entry* entry;
    std::string id;
    JsonValue d; // the description
};

std::string scoreBadge(const Entry& e)
{
    if (!e.score)
        return "<span class=\"score none\">–</span>";
    const char* cls = *e.score >= 70 ? "good" : *e.score >= 40 ? "fair" : "poor";
    return "<span class=\"score " + std::string(cls) + "\">" + std::to_string(*e.score) + "</span>";
}

std::string head(const std::string& title, const std::string& up)
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           HtmlEscape(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + up + "style.css\">\n</head>\n<body>\n";
}

std::string banner(const std::string& title, const std::string& up)
{
    return "<header><h1>" + HtmlEscape(title) + "</h1><nav><a href=\"" + up + "index.html\">Received</a> · <a href=\"" +
           up + "rejected.html\">Rejected</a></nav></header>\n";
}

bool newer(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    if (stat(a.c_str(), &sa) != 0)
        return false;
    if (stat(b.c_str(), &sb) != 0)
        return true;
    return sa.st_mtim.tv_sec > sb.st_mtim.tv_sec ||
           (sa.st_mtim.tv_sec == sb.st_mtim.tv_sec && sa.st_mtim.tv_nsec > sb.st_mtim.tv_nsec);
}

bool isPng(const std::string& path)
{
    return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}

std::string asText(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The thumbnail and, for a picture not saved as PNG, a PNG of the chart.
bool writeImages(const std::string& dir, const Shown& s, std::string& problem)
{
    const std::string picture = dir + "/" + s.entry->path;
    const std::string gallery = dir + "/" + kGalleryFolder;
    const std::string thumb = gallery + "/thumbs/" + s.id + ".png";
    const std::string chart = gallery + "/charts/" + s.id + ".png";
    const bool needChart = !isPng(s.entry->path) && newer(picture, chart);
    if (!newer(picture, thumb) && !needChart)
        return true;
    GreyImage img;
    if (!LoadGreyImage(picture, img, problem)) {
        problem = s.entry->path + ": " + problem;
        return false;
    }
    int err = PutFile(thumb, asText(EncodeGreyPng(Shrink(img, kThumbnailWidth))));
    if (err == 0 && needChart)
        err = PutFile(chart, asText(EncodeGreyPng(img)));
    if (err != 0) {
        problem = s.entry->path + ": " + std::strerror(err);
        return false;
    }
    return true;
}

std::string card(const Shown& s)
{
    const Entry& e = *s.entry;
    const std::string label = e.title.empty() ? s.entry->path.substr(s.entry->path.rfind('/') + 1) : e.title;
    return "<div class=\"card\" data-station=\"" + HtmlEscape(e.station) + "\" data-day=\"" +
           HtmlEscape(e.start.substr(0, 10)) + "\" data-start=\"" + HtmlEscape(e.start) + "\"><a href=\"pages/" + s.id +
           ".html\"><img src=\"thumbs/" + s.id + ".png\" alt=\"" + HtmlEscape(label) + "\" width=\"" +
           std::to_string(kThumbnailWidth) + "\"><div class=\"text\"><div class=\"time\">" +
           HtmlEscape(ShowTime(e.start)) + " " + scoreBadge(e) + "</div><div class=\"station\">" +
           HtmlEscape(e.station.empty() ? "station not known" : e.station) + "</div><div class=\"title\">" +
           HtmlEscape(label) + "</div></div></a></div>\n";
}

std::string options(const std::set<std::string>& values, const char* all)
{
    std::string out = "<option value=\"\">" + std::string(all) + "</option>";
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        out += "<option value=\"" + HtmlEscape(*it) + "\">" + HtmlEscape(*it) + "</option>";
    return out;
}

std::string listPage(const std::vector<const Shown*>& shown, bool rejected)
{
    const std::string title = rejected ? "Rejected pictures" : "What came in";
    std::string html = head(title, "") + banner(title, "") + "<main>\n";
    std::set<std::string> stations, days;
    for (const Shown* s : shown) {
        if (!s->entry->station.empty())
            stations.insert(s->entry->station);
        days.insert(s->entry->start.substr(0, 10));
    }
    if (rejected)
        html += "<p>Pictures scored under the limit in force when they were saved; kept in the folder " +
                std::string(kRejectedFolder) + "/.</p>\n";
    if (!rejected && !shown.empty())
        html += "<div class=\"filters\"><label>Station <select id=\"station\">" + options(stations, "all") +
                "</select></label><label>Day <select id=\"day\">" + options(days, "all") +
                "</select></label><span><span id=\"shown\">" + std::to_string(shown.size()) + "</span> of " +
                std::to_string(shown.size()) + " pictures</span></div>\n";
    if (shown.empty())
        html +=
            std::string("<p class=\"empty\">") + (rejected ? "No picture was rejected." : "No picture yet.") + "</p>\n";
    html += "<div class=\"grid\" id=\"pictures\">\n";
    for (const Shown* s : shown)
        html += card(*s);
    html += "</div>\n</main>\n";
    if (!rejected && !shown.empty())
        html += kFilterScript;
    return html + "</body>\n</html>\n";
}

void row(std::string& html, const char* name, const std::string& value)
{
    if (!value.empty())
        html += "<tr><th>" + std::string(name) + "</th><td>" + HtmlEscape(value) + "</td></tr>\n";
}

std::string figure(const JsonValue& d, const char* key, const char* unit = "")
{
    const auto v = d.numberAt(key);
    return v ? JsonNumber(*v) + unit : std::string();
}

std::string picturePage(const Shown& s)
{
    const Entry& e = *s.entry;
    const JsonValue& d = s.d;
    const std::string name = e.path.substr(e.path.rfind('/') + 1);
    const std::string title = e.title.empty() ? name : e.title;
    std::string html = head(title, "../") + banner(title, "../") + "<main>\n";
    if (const JsonValue* r = d.find("rejected"))
        html += "<p class=\"reason\">Rejected: " + HtmlEscape(r->textAt("reason").value_or("")) + "</p>\n";
    const std::string src = isPng(e.path) ? "../../" + UrlPath(e.path) : "../charts/" + s.id + ".png";
    html += "<p><a href=\"../../" + UrlPath(e.path) + "\">" + HtmlEscape(name) + "</a></p>\n";
    html += "<img class=\"chart\" id=\"chart\" src=\"" + src + "\" alt=\"" + HtmlEscape(title) + "\" width=\"" +
            std::to_string(e.dotsPerLine) + "\" height=\"" + std::to_string(e.rows) + "\">\n";
    html += "<h2>Figures</h2>\n<table>\n";
    row(html, "Began", ShowTime(e.start));
    row(html, "Station", e.station);
    row(html, "Title", e.title);
    row(html, "Lines per minute", e.linesPerMinute ? std::to_string(e.linesPerMinute) : "");
    row(html, "IOC", e.ioc ? std::to_string(e.ioc) : "");
    row(html, "Size", std::to_string(e.dotsPerLine) + " × " + std::to_string(e.rows) + " dots");
    row(html, "Front end", e.frontEnd);
    row(html, "SNR", figure(d, "snr_db", " dB"));
    row(html, "Phasing", d.textAt("phasing").value_or(""));
    row(html, "Slant corrected", figure(d, "slant_dots_per_100_lines", " dots per 100 lines"));
    row(html, "Score", e.score ? std::to_string(*e.score) : "");
    html += "</table>\n";
    if (const JsonValue* q = d.find("quality"))
        if (const JsonValue* parts = q->find("parts"); parts && !parts->items.empty()) {
            html += "<h2>Score</h2>\n<table>\n<tr><th>Part</th><th>Measured</th><th>Share</th><th>Weight</th></tr>\n";
            for (const JsonValue& p : parts->items)
                html += "<tr><td>" + HtmlEscape(p.textAt("name").value_or("")) + "</td><td>" +
                        JsonNumber(p.numberAt("measured").value_or(0)) + "</td><td>" +
                        JsonNumber(p.numberAt("share").value_or(0)) + "</td><td>" +
                        JsonNumber(p.numberAt("weight").value_or(0)) + "</td></tr>\n";
            html += "</table>\n";
        }
    html += "<h2>Signal along the picture</h2>\n";
    std::vector<double> db;
    unsigned every = 0;
    if (const JsonValue* series = d.find("snr_rows")) {
        every = static_cast<unsigned>(series->numberAt("every").value_or(0));
        if (const JsonValue* values = series->find("db"))
            for (const JsonValue& v : values->items)
                db.push_back(v.kind == JsonValue::Kind::kNumber ? v.number : NAN);
    }
    if (db.empty() || every == 0)
        html += "<p class=\"empty\">The receiver measured no SNR along this picture.</p>\n";
    else
        html += SnrPlotSvg(db, every, e.rows);
    return html + "</main>\n</body>\n</html>\n";
}

bool makeFolder(const std::string& path, std::string& error)
{
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    error = path + ": " + std::strerror(errno);
    return false;
}

} // namespace

std::string PageId(const std::string& picturePath)
{
    std::string id = picturePath;
    for (char& c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            c = '-';
    return id;
}

std::string SnrPlotSvg(const std::vector<double>& db, unsigned every, unsigned rows)
{
    constexpr double kW = 640, kH = 200, kLeft = 44, kRight = 10, kTop = 10, kBottom = 30;
    double top = 30.0;
    for (const double v : db)
        if (std::isfinite(v))
            top = std::max(top, std::ceil(v / 10.0) * 10.0);
    const double bottom = -10.0;
    const double span = std::max<double>(rows, static_cast<double>(db.size()) * every);
    auto x = [&](double r) { return kLeft + (kW - kLeft - kRight) * r / span; };
    auto y = [&](double v) {
        return kTop + (kH - kTop - kBottom) * (top - std::clamp(v, bottom, top)) / (top - bottom);
    };
    std::string svg = "<svg class=\"plot\" id=\"snr-plot\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      JsonNumber(kW) + " " + JsonNumber(kH) + "\" role=\"img\" aria-label=\"SNR along the picture\">\n";
    // Grid every 10 dB with its figure.
    for (double v = bottom; v <= top; v += 10.0)
        svg += "<line x1=\"" + JsonNumber(kLeft) + "\" x2=\"" + JsonNumber(kW - kRight) + "\" y1=\"" +
               JsonNumber(y(v)) + "\" y2=\"" + JsonNumber(y(v)) + "\" stroke=\"#e3e6ea\"/>" + "<text x=\"" +
               JsonNumber(kLeft - 6) + "\" y=\"" + JsonNumber(y(v) + 4) +
               "\" font-size=\"11\" text-anchor=\"end\" fill=\"#4a5561\">" + JsonNumber(v) + "</text>\n";
    // Where a band counts lost in a fade.
    svg += "<line x1=\"" + JsonNumber(kLeft) + "\" x2=\"" + JsonNumber(kW - kRight) + "\" y1=\"" + JsonNumber(y(3.0)) +
           "\" y2=\"" + JsonNumber(y(3.0)) + "\" stroke=\"#b3261e\" stroke-dasharray=\"4 3\"/>\n";
    std::string points;
    for (std::size_t i = 0; i < db.size(); ++i)
        if (std::isfinite(db[i]))
            points += (points.empty() ? "" : " ") + JsonNumber(x((i + 0.5) * every)) + "," + JsonNumber(y(db[i]));
    svg += "<polyline fill=\"none\" stroke=\"#1565c0\" stroke-width=\"2\" points=\"" + points + "\"/>\n";
    svg += "<text x=\"" + JsonNumber(kLeft) + "\" y=\"" + JsonNumber(kH - 8) +
           "\" font-size=\"11\" fill=\"#4a5561\">row 0</text><text x=\"" + JsonNumber(kW - kRight) + "\" y=\"" +
           JsonNumber(kH - 8) + "\" font-size=\"11\" text-anchor=\"end\" fill=\"#4a5561\">row " +
           std::to_string(static_cast<unsigned>(span)) + " · dB</text>\n";
    return svg + "</svg>\n";
}

bool WriteGallery(const std::string& dir, const std::vector<Entry>& entries, GalleryReport& report, std::string& error)
{
    const std::string gallery = dir + "/" + kGalleryFolder;
    for (const char* sub : {"", "/thumbs", "/charts", "/pages"})
        if (!makeFolder(gallery + sub, error))
            return false;
    std::vector<Shown> shown;
    shown.reserve(entries.size());
    for (const Entry& e : entries) {
        Shown s{&e, PageId(e.path), {}};
        std::string parseError;
        ParseJson(e.json, s.d, parseError);
        shown.push_back(std::move(s));
    }
    // Newest first, whatever order they came in.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Shown& a, const Shown& b) { return a.entry->start > b.entry->start; });
    std::vector<const Shown*> kept, rejected;
    for (const Shown& s : shown) {
        std::string problem;
        if (!writeImages(dir, s, problem)) {
            report.problems.push_back(problem);
            continue;
        }
        if (const int err = PutFile(gallery + "/pages/" + s.id + ".html", picturePage(s)); err != 0) {
            report.problems.push_back(s.entry->path + ": " + std::strerror(err));
            continue;
        }
        ++report.pages;
        (s.entry->rejected ? rejected : kept).push_back(&s);
    }
    int err = PutFile(gallery + "/style.css", kStyle);
    if (err == 0)
        err = PutFile(gallery + "/rejected.html", listPage(rejected, true));
    // The index last: what it links to is in place.
    if (err == 0)
        err = PutFile(gallery + "/index.html", listPage(kept, false));
    if (err != 0) {
        error = gallery + ": " + std::strerror(err);
        return false;
    }
    return true;
}

} // namespace catalogue
