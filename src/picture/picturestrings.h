// The picture files' messages: ids and texts of the program's string table.
#pragma once

#include "records/errorbox.h"
#include "records/strings.h"

inline const char* PictureString(unsigned id)
{
    return StringText(id);
}
