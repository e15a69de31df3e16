// What follows the save of a received picture in its folder: the score from
// what the receiver measured and from the picture itself, rejection into
// rejected/ of a picture scored under the limit (moved, never deleted, the
// reason in its description), the description written beside it, its entry
// in the folder's catalogue and the gallery made again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "picture/metadata.h"

namespace catalogue {

struct FilingSettings {
    std::optional<int> rejectBelow; // pictures scored under it go to rejected/
};

struct Filed {
    std::string path; // where the picture is now
    int score = 0;
    bool rejected = false;
    bool described = false;            // its description was written
    std::vector<std::string> messages; // for the user: what failed, what was made again
};

// Files the picture just saved at path described by m; the picture itself
// is kept whatever fails after it was saved.
Filed FilePicture(const std::string& path, PictureMetadata m, const FilingSettings& settings);

// Opens the catalogue of dir (made again when missing or damaged) for the
// saves to come; returns what was done, for the user, or empty.
std::vector<std::string> PrepareCatalogue(const std::string& dir);

} // namespace catalogue
