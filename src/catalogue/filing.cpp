#include "catalogue/filing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "catalogue/catalogue.h"
#include "catalogue/gallery.h"
#include "catalogue/json.h"
#include "catalogue/pictureimage.h"
#include "catalogue/score.h"
#include "platform/savefile.h"

namespace catalogue {

namespace {

constexpr const char* kGalleryLockName = ".gallery.lock";

std::mutex& openMutex()
{
    static std::mutex m;
    return m;
}

// One open catalogue per folder for the program's life.
Catalogue* catalogueOf(const std::string& dir, std::vector<std::string>& messages)
{
    static std::map<std::string, std::unique_ptr<Catalogue>> open;
    auto it = open.find(dir);
    if (it != open.end())
        return it->second.get();
    std::string note, error;
    auto c = Catalogue::Open(dir, note, error);
    if (!note.empty())
        messages.push_back(note);
    if (!c) {
        messages.push_back("The catalogue of " + dir + " cannot be kept: " + error + ".");
        return nullptr;
    }
    return open.emplace(dir, std::move(c)).first->second.get();
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::vector<std::string> PrepareCatalogue(const std::string& dir)
{
    std::lock_guard lock(openMutex());
    std::vector<std::string> messages;
    catalogueOf(dir, messages);
    return messages;
}

Filed FilePicture(const std::string& path, PictureMetadata m, const FilingSettings& settings)
{
    Filed f;
    f.path = path;
    const std::string dir = folderOf(path);

    // The score: the receiver's figures as described, and the rows' likeness.
    JsonValue described;
    std::string error;
    ParseJson(MetadataJson(m), described, error);
    ScoreInputs inputs = ScoreInputsFrom(described);
    GreyImage img;
    if (LoadGreyImage(path, img, error))
        inputs.rowStructure = RowStructure(img);
    const QualityScore score = ComputeScore(inputs);
    f.score = score.total;
    m.extra.emplace_back("quality", ScoreJson(score));

    if (settings.rejectBelow && score.total < *settings.rejectBelow) {
        const std::string rejectedDir = dir + "/" + kRejectedFolder;
        mkdir(rejectedDir.c_str(), 0755);
        std::string placed;
        const int err = savefile::PlaceKeepingOthers(path, rejectedDir, m.picture, placed);
        if (err == 0) {
            f.rejected = true;
            f.path = rejectedDir + "/" + placed;
            m.picture = placed;
            const std::string reason = "scored " + std::to_string(score.total) + ", under the limit of " +
                                       std::to_string(*settings.rejectBelow) + ": " + DescribeScore(score);
            m.extra.emplace_back("rejected", "{\"reason\": " + JsonQuote(reason) +
                                                 ", \"limit\": " + std::to_string(*settings.rejectBelow) + "}");
        } else {
            f.messages.push_back(path + " scored " + std::to_string(score.total) + " but could not be moved to " +
                                 rejectedDir + ": " + std::strerror(err) + "; it stays with the others.");
        }
    }
    if (const int err = WriteMetadata(f.path, m); err != 0) {
        f.messages.push_back("The description " + MetadataPathFor(f.path) +
                             " could not be written: " + std::strerror(err));
        return f;
    }
    f.described = true;

    std::lock_guard lock(openMutex());
    Catalogue* c = catalogueOf(dir, f.messages);
    if (!c)
        return f;
    Entry entry;
    const std::string rel = (f.rejected ? std::string(kRejectedFolder) + "/" : std::string()) + m.picture;
    if (!EntryFromJson(rel, MetadataJson(m), entry, error) || !c->Add(entry, error)) {
        f.messages.push_back("The catalogue of " + dir + " could not take " + rel + ": " + error);
        return f;
    }
    // Programs sharing the folder take turns: the last to write the gallery
    // has listed every picture saved before it.
    GalleryReport report;
    const int turn = open((dir + "/" + kGalleryLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (turn >= 0)
        flock(turn, LOCK_EX);
    const std::vector<Entry> all = c->List({});
    if (!WriteGallery(dir, all, report, error))
        f.messages.push_back("The gallery could not be written: " + error);
    if (turn >= 0)
        close(turn);
    for (const std::string& p : report.problems)
        f.messages.push_back("The gallery leaves out " + p);
    return f;
}

} // namespace catalogue
