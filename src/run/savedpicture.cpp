#include "run/savedpicture.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "picture/describe.h"
#include "platform/console.h"
#include "records/globals.h"
#include "run/session.h"
#include "run/stationrun.h"

namespace {

std::atomic<unsigned> picturesSaved{0};

} // namespace

void OnPictureSaved(WINDATA* pvw, const StoredPicture& stored)
{
    const std::string& path = stored.path;
    if (path.empty()) {
        NoteRunFailure();
        return;
    }
    // Only received pictures are described: a picture read from a file
    // carries nothing the receiver measured.
    if (pvw == pwsave && !pvw->pbmfh) {
        PictureMetadata m;
        {
            std::lock_guard lock(ReceptionExclusion());
            m = DescribePicture(pvw, stored);
        }
        LabelPicture(m);
        if (const int err = WriteMetadata(path, m); err != 0)
            platform::console::message("The description " + MetadataPathFor(path) +
                                       " could not be written: " + std::strerror(err));
        RememberPicture(m);
    }
    ++picturesSaved;
    platform::console::result(path);
}

unsigned PicturesSaved()
{
    return picturesSaved;
}
