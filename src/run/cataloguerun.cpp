#include "run/cataloguerun.h"

#include <cstdio>

#include "catalogue/catalogue.h"
#include "catalogue/gallery.h"
#include "platform/console.h"

namespace {

std::unique_ptr<catalogue::Catalogue> OpenOrSay(const std::string& dir)
{
    std::string note, error;
    auto c = catalogue::Catalogue::Open(dir, note, error);
    if (!note.empty())
        platform::console::message(note);
    if (!c)
        platform::console::message("The catalogue of " + dir + " cannot be read: " + error);
    return c;
}

} // namespace

int ListPictures(const std::string& dir, const std::vector<std::string>& filter)
{
    catalogue::ListFilter f;
    std::string error;
    if (!catalogue::ParseListFilter(filter, f, error)) {
        platform::console::message("--list: " + error);
        return 2;
    }
    const auto c = OpenOrSay(dir);
    if (!c)
        return 1;
    for (const catalogue::Entry& e : c->List(f))
        std::printf("%s\n", catalogue::ListLine(e, dir).c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int MakeGallery(const std::string& dir)
{
    const auto c = OpenOrSay(dir);
    if (!c)
        return 1;
    const std::vector<catalogue::Entry> all = c->List({});
    catalogue::GalleryReport report;
    std::string error;
    if (!catalogue::WriteGallery(dir, all, report, error)) {
        platform::console::message("The gallery could not be written: " + error);
        return 1;
    }
    for (const std::string& p : report.problems)
        platform::console::message("The gallery leaves out " + p);
    platform::console::result(dir + "/" + catalogue::kGalleryFolder + "/index.html");
    return 0;
}
