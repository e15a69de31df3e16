// Modal dialogs when the program must end: each open one ends as if
// cancelled, so that the orderly end never runs inside a dialog's loop.
#pragma once

namespace platform {

// Rejects every open modal dialog, the topmost first; true when there was one.
bool endModalDialogs();

} // namespace platform
