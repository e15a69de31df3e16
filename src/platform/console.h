// The program's standard streams. Standard output carries results alone
// (the full path of each picture saved, one a line) so a script can follow a
// run; every message goes to standard error. A progress line on a terminal
// is rewritten in place and taken away before any other text. Safe from any
// thread.
#pragma once

#include <string>

namespace platform::console {

// "korvanel: text" on standard error, a line of its own.
void message(const std::string& text);

// One line on standard output, flushed at once.
void result(const std::string& line);

// The progress line on standard error, rewritten in place; empty clears it.
void progress(const std::string& text);

} // namespace platform::console
