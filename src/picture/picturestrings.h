// The picture files' messages: ids and texts of the program's string table.
#pragma once

#include "records/strings.h"

// The message-box style every picture message uses: OK button, error icon.
constexpr std::uint16_t kErrorBoxStyle = 0x40;

inline const char* PictureString(unsigned id)
{
    return StringText(id);
}
