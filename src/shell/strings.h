// The program's table of message texts: titles and texts of the error boxes.
#pragma once

#include <cstddef>
#include <string>

enum : unsigned {
    IDS_MCI_ADAPTER = 1,
    IDS_UNKNOWN_ERROR = 2,
    IDS_NOT_KEEPING_UP = 3,
    IDS_REDUCE_LOAD = 4,
    IDS_MCI_AMPLIFIER = 5,
    IDS_ERROR_READING = 6,
    IDS_NOT_A_BITMAP = 7,
    IDS_ANCIENT_BITMAP = 8,
    IDS_UNABLE_TO_OPEN = 9,
    IDS_OPEN_RETURN_CODE = 10,
    IDS_DISK_FULL = 11,
    IDS_QUERY_BITS = 17,
    IDS_SET_BITS = 18,
    IDS_LAST_ERROR = 19,
    IDS_UNABLE_TO_PRINT = 20,
    IDS_NO_PRINTER = 21,
};

// Text `id` cut to fit a buffer of `size` characters (size - 1 shown); empty
// when there is no such text.
std::string LoadString(unsigned id, std::size_t size = 40);
