// String-table ids of the picture files' messages and their texts. Ids 6 to
// 11 and 17 to 19 are the program's own table; 30 and up say what exactly is
// wrong with a damaged bitmap file (each text fits the 40-character buffer).
#pragma once

#include <cstdint>

enum : std::uint16_t {
    IDS_ERROR_READING_BITMAP = 6,
    IDS_NOT_A_BITMAP = 7,
    IDS_ANCIENT_BITMAP = 8,
    IDS_UNABLE_TO_OPEN = 9,
    IDS_DOSOPEN_RC = 10,
    IDS_DISK_FULL = 11,
    IDS_UNABLE_TO_QUERY_BITS = 17,
    IDS_UNABLE_TO_SET_BITS = 18,
    IDS_LAST_ERROR_RC = 19,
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
};

// The message-box style every picture message uses: OK button, error icon.
constexpr std::uint16_t kErrorBoxStyle = 0x40;

// The text of one of the ids above, or nullptr for an id not listed.
const char* PictureString(unsigned id);
