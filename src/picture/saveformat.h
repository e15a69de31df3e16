// The file format of received pictures saved automatically: the bitmap the
// program has always written, or 8-bit grey PNG. "Save as" goes by the name
// typed, whatever this says.
#pragma once

#include <optional>
#include <string>

enum class SaveFormat { kBmp, kPng };

void SetReceivedSaveFormat(SaveFormat f);
SaveFormat ReceivedSaveFormat();

// "bmp" or "png", either case; nullopt for anything else.
std::optional<SaveFormat> ParseSaveFormat(const std::string& text);
const char* SaveFormatName(SaveFormat f);
