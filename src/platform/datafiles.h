// Where the program's own data files are: the help panels, the sample sound,
// the icon. Installed, that is share/korvanel beside the program's bin folder
// (the build tree is laid out the same way); a test may name another folder.
#pragma once

#include <QString>

namespace platform {

// The data folder: the one set, else the first that exists of
// <program>/../share/korvanel and the build tree's; else the installed one.
QString dataFolder();
void setDataFolder(const QString& folder);

// A file of the data folder.
QString dataFile(const QString& name);

} // namespace platform
