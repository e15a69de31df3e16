// Viewing windows and the slide show of a picture window: creating a viewing
// window (command 258), the step message and timer 4100, the Show commands
// and Delete, Open's start of a show, and files dropped on a window or given
// on the command line.
#pragma once

#include <string>
#include <vector>

#include "dialogs/opendialog.h"
#include "platform/types.h"
#include "records/windata.h"

namespace platform {
class Frame;
}

// "View Faxes" and six spaces: 16 characters, so that the picture's name
// replaces the part after it.
inline constexpr const char* kViewTitle = "View Faxes      ";

// Command 258: a viewing window at its stored place ("OPEN") or at the
// default one, shown and active.
platform::Frame* CreateViewingWindow();

// WM_SLIDE_STEP. While a worker job has the window busy the step waits for
// the job's reply: the picture is not replaced under the job.
void OnSlideStep(WINDATA* pvw);

// Pause 280, Forward 281, Backward 282, Replay 283, Continuous 295, Delete 264.
void SlideCommand(WINDATA* pvw, std::uint32_t cmd);

// Ends the window's show, if any: timer stopped, record released, Pause
// unchecked; with menus, the Show menu and Delete disabled (New does).
void EndSlideShow(WINDATA* pvw, bool menus);

// Replaces the window's show with the files names (within dir, in order),
// delay seconds each, and posts its first step.
void StartSlideShow(WINDATA* pvw, const std::string& dir, const std::vector<std::string>& names, std::uint16_t delay);

// Command 261: the open dialog, then the menu state of a shown file.
void OpenCommand(WINDATA* pvw);
// The show of what the open dialog chose, with the menu state of a shown file;
// nothing when it chose nothing.
void StartChosenShow(WINDATA* pvw, const OpenChoice& chosen);

// Files dropped on a window or named on the command line (absolute or
// relative paths). A viewing window shows them; the main window opens a
// viewing window for them, so a reception is never disturbed.
void OpenFiles(WINDATA* pvw, const std::vector<std::string>& paths);
// A new viewing window that shows the files once it has its first picture.
void OpenFilesInNewViewingWindow(const std::vector<std::string>& paths);
// The pictures named on the command line, once the main window exists: those
// that exist open together in one new viewing window; each of the others is
// named on standard error with the system's reason. Returns how many were
// handed to the window (0: no window opened).
std::size_t OpenPicturesAtStart(const std::vector<std::string>& paths);

// Whether a path names a picture this program opens: ".BMP", and ".PNG"
// (what "Save as" also writes), in any case.
bool IsPictureFile(const std::string& path);
