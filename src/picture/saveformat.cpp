#include "picture/saveformat.h"

#include <atomic>
#include <strings.h>

namespace {

std::atomic<SaveFormat> format{SaveFormat::kBmp};

} // namespace

void SetReceivedSaveFormat(SaveFormat f)
{
    format = f;
}

SaveFormat ReceivedSaveFormat()
{
    return format;
}

std::optional<SaveFormat> ParseSaveFormat(const std::string& text)
{
    if (strcasecmp(text.c_str(), "bmp") == 0)
        return SaveFormat::kBmp;
    if (strcasecmp(text.c_str(), "png") == 0)
        return SaveFormat::kPng;
    return std::nullopt;
}

const char* SaveFormatName(SaveFormat f)
{
    return f == SaveFormat::kPng ? "png" : "bmp";
}
