// Reading a whole file that must be a regular one: a folder, a device or a
// pipe that bears the name is refused, never read (nor waited for).
#pragma once

#include <string>

namespace catalogue {

// The file's bytes into out; false with errno set when it is not a regular
// file or cannot be read.
bool ReadRegularFile(const std::string& path, std::string& out);

} // namespace catalogue
