#include "shell/pictureops.h"

#include <mutex>

#include "picture/transforms.h"
#include "records/faxdata.h"
#include "records/globals.h"
#include "shell/commands.h"
#include "shell/display.h"

using platform::MParam;

namespace {

// The line the demodulator set aside before a cut (main window only).
const std::uint8_t* SavedLine(const WINDATA* pvw)
{
    return pvw == pwsave && px ? px->pszSaveBuffer : nullptr;
}

// Runs a transform under the wait pointer, then repaints.
template <typename F> void Transform(WINDATA* pvw, F&& f)
{
    const PointerKind kind = pvw->pointerCurrent;
    SetPointerKind(pvw, PointerKind::Wait);
    {
        // The window's picture lock: for the main window the demodulator is
        // kept out; a viewing window's painting and worker jobs wait.
        std::lock_guard lock(PictureExclusion(pvw));
        f();
    }
    SetPointerKind(pvw, kind == PointerKind::Wait ? PointerKind::Default : kind);
    InvalidateClient(pvw);
}

} // namespace

void OnRealignRows(WINDATA* pvw, MParam mp1, MParam mp2)
{
    Transform(pvw, [&] { ReallignTop(pvw, mp1, mp2, SavedLine(pvw)); });
}

void OnSkewPicture(WINDATA* pvw, MParam mp1, MParam mp2)
{
    Transform(pvw, [&] { SkewPicture(pvw, mp1, mp2, SavedLine(pvw)); });
}

void OnNegative(WINDATA* pvw)
{
    Transform(pvw, [&] { NegatePicture(pvw); });
}

void OnRotate90Done(WINDATA* pvw)
{
    // The worker replaced the bitmap and turned the picture area: the view is
    // clamped to it and the scroll bars follow (WM_SIZE), then all is repainted.
    OnSize(pvw, static_cast<std::uint16_t>(pvw->aptlCSize.x), static_cast<std::uint16_t>(pvw->aptlCSize.y));
    SetReady(pvw);
    InvalidateClient(pvw);
}
