// The program's table of message texts: titles and texts of the error boxes.
// Ids 1 to 21 are the classic table; 30 and up say what exactly is wrong with
// a damaged bitmap file (each text fits the 40-character buffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum : std::uint16_t {
    IDS_MCI_ADAPTER = 1,
    IDS_UNKNOWN_ERROR = 2,
    IDS_NOT_KEEPING_UP = 3,
    IDS_REDUCE_LOAD = 4,
    IDS_MCI_AMPLIFIER = 5,
    IDS_ERROR_READING_BITMAP = 6,
    IDS_NOT_A_BITMAP = 7,
    IDS_ANCIENT_BITMAP = 8,
    IDS_UNABLE_TO_OPEN = 9,
    IDS_DOSOPEN_RC = 10,
    IDS_DISK_FULL = 11,
    IDS_UNABLE_TO_QUERY_BITS = 17,
    IDS_UNABLE_TO_SET_BITS = 18,
    IDS_LAST_ERROR_RC = 19,
    IDS_UNABLE_TO_PRINT = 20,
    IDS_NO_PRINTER = 21,
    IDS_HEADER_CUT_SHORT = 30,
    IDS_BAD_BIT_COUNT = 31,
    IDS_BAD_SIZE = 32,
    IDS_BAD_COLOUR_COUNT = 33,
    IDS_COLOUR_TABLE_OVERLAP = 34,
    IDS_DATA_OUTSIDE_FILE = 35,
    IDS_DATA_CUT_SHORT = 36,
    IDS_BAD_COMPRESSION = 37,
    IDS_RUN_LEAVES_PICTURE = 38,
    IDS_COMPRESSED_ENDS_SOON = 39,
    IDS_BAD_HUFFMAN_CODE = 40,
    IDS_TOO_LARGE = 41,
    IDS_BAD_PLANES = 42,
    IDS_BAD_PNG = 43,
    // Captions of what an unattended receiver tells its user.
    IDS_SAVED_ELSEWHERE = 60,
    IDS_PICTURES_RECOVERED = 61,
    IDS_SETTINGS_NOT_READ = 62,
    IDS_INPUT_UNUSABLE = 63,
};

// The text of an id, or nullptr when there is none.
const char* StringText(unsigned id);

// Text `id` cut to fit a buffer of `size` characters (size - 1 shown); empty
// when there is no such text.
std::string LoadString(unsigned id, std::size_t size = 40);
