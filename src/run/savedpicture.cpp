#include "run/savedpicture.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "catalogue/filing.h"
#include "picture/describe.h"
#include "platform/console.h"
#include "records/globals.h"
#include "run/filingsettings.h"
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
        // Scored, maybe rejected, described, catalogued, in the gallery.
        const catalogue::Filed filed = catalogue::FilePicture(path, m, CurrentFilingSettings());
        for (const std::string& text : filed.messages)
            platform::console::message(text);
        // The picture is kept; the run that lost a description ends with 1.
        if (!filed.described)
            NoteRunFailure();
        RememberPicture(m);
        ++picturesSaved;
        platform::console::result(filed.path);
        return;
    }
    ++picturesSaved;
    platform::console::result(path);
}

unsigned PicturesSaved()
{
    return picturesSaved;
}
