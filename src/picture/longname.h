// The ".LONGNAME" attribute: a picture's long name kept beside a file whose
// own name had to be short. Kept as the Linux extended attribute
// "user..LONGNAME" with the value layout 0xFFFD (ASCII text), the text's
// length (16 bits, little-endian) and the text without a terminating zero.
#pragma once

#include <cstdint>
#include <vector>

struct WINDATA;

constexpr const char* kLongNameAttribute = "user..LONGNAME";
constexpr std::uint16_t kEatAscii = 0xFFFD;
// Long names are read into 256-character name fields: at most 255 characters.
constexpr std::size_t kMaxLongName = 255;

std::vector<std::uint8_t> MakeLongNameValue(const char* text);

// Attaches the attribute to the file at path; returns 0 or the errno.
int SetLongNameAttribute(const char* path, const char* text);

// Reads the ".LONGNAME" of pszPath/pszFileName. When it has one, copies it
// over pszFileName (a buffer of at least 256 characters; longer names are cut
// to 255) and returns true; otherwise leaves pszFileName alone. A failing
// query counts as no attribute. pvw is not used; kept for the callers' form.
bool GetExtendedAttribute(char* pszFileName, const char* pszPath, WINDATA* pvw);
