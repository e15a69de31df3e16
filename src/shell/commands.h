// The menu commands of picture windows (WM_COMMAND), with the busy and
// ready states they move a window between.
#pragma once

#include "platform/types.h"
#include "records/windata.h"

platform::MResult DoCommand(WINDATA* pvw, std::uint32_t cmd);
void SetBusy(WINDATA* pvw);
// The automatic Save of a picture just ended, unless it has no content
// (picture/content.h): that one is not saved, and the next picture may begin.
void SaveIfItHasContent(WINDATA* pvw);
void SetReady(WINDATA* pvw);
// The window's current pointer (pointerCurrent) becomes k and is shown.
void SetPointerKind(WINDATA* pvw, PointerKind k);
// Frame property of a viewing window whose close waits for its worker job.
inline constexpr const char* kClosePending = "closePending";
// Frame property of a window whose slide step waits for its worker job.
inline constexpr const char* kStepPending = "stepPending";
