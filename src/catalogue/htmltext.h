// Text put into HTML pages: escaped, and paths as relative URLs.
#pragma once

#include <string>

namespace catalogue {

// &, <, >, " and ' as entities.
std::string HtmlEscape(const std::string& s);

// A relative path as a URL: every byte but unreserved ones and '/' as %XX.
std::string UrlPath(const std::string& path);

// "2026-12-16T19:40:00Z" -> "2026-12-16 19:40 UTC".
std::string ShowTime(const std::string& iso);

// Writes bytes to path through a temporary file in its folder and a rename;
// unchanged files are left alone. Returns 0 or an errno.
int PutFile(const std::string& path, const std::string& bytes);

} // namespace catalogue
