// Qt's own messages: the toolkit reports on standard error what concerns its
// developers ("This plugin does not support propagateSizeHints()", missing
// runtime folders, font fall-backs). The program never writes through Qt, so
// only the toolkit's errors reach the user; KORVANEL_QT_WARNINGS=1 shows all.
#pragma once

namespace platform {

// Call before the application object is made.
void installQtMessageFilter();

} // namespace platform
