#include "picture/longname.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

std::vector<std::uint8_t> MakeLongNameValue(const char* text)
{
    const std::size_t len = std::min<std::size_t>(std::strlen(text), 0xFFFF);
    std::vector<std::uint8_t> value(4 + len);
    value[0] = kEatAscii & 0xFF;
    value[1] = kEatAscii >> 8;
    value[2] = static_cast<std::uint8_t>(len);
    value[3] = static_cast<std::uint8_t>(len >> 8);
    std::memcpy(value.data() + 4, text, len);
    return value;
}

int SetLongNameAttribute(const char* path, const char* text)
{
    const auto value = MakeLongNameValue(text);
    return setxattr(path, kLongNameAttribute, value.data(), value.size(), 0) == 0 ? 0 : errno;
}

bool GetExtendedAttribute(char* pszFileName, const char* pszPath, WINDATA*)
{
    const std::string path = std::string(pszPath) + "/" + pszFileName;
    std::uint8_t value[4 + 4096];
    const ssize_t got = getxattr(path.c_str(), kLongNameAttribute, value, sizeof value);
    if (got <= 4)
        return false;
    // The declared length, but never past what was read, a zero or 255 characters.
    std::size_t len = value[2] | (value[3] << 8);
    len = std::min({len, static_cast<std::size_t>(got) - 4, kMaxLongName});
    const void* zero = std::memchr(value + 4, 0, len);
    if (zero)
        len = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - (value + 4));
    if (len == 0)
        return false;
    std::memcpy(pszFileName, value + 4, len);
    pszFileName[len] = '\0';
    return true;
}
