#include "records/strings.h"

namespace {

struct Entry {
    unsigned id;
    const char* text;
};

constexpr Entry kStrings[] = {
    {IDS_MCI_ADAPTER, "MCI Error: Unable to open adapter"},
    {IDS_UNKNOWN_ERROR, "Unknown error code"},
    {IDS_NOT_KEEPING_UP, "Program not keeping up with fax input"},
    {IDS_REDUCE_LOAD, "Reduce the load on system"},
    {IDS_MCI_AMPLIFIER, "MCI Error: Unable to open amplifier"},
    {IDS_ERROR_READING_BITMAP, "Error reading bitmap"},
    {IDS_NOT_A_BITMAP, "File is not a bitmap"},
    {IDS_ANCIENT_BITMAP, "File is an ancient bitmap"},
    {IDS_UNABLE_TO_OPEN, "Unable to open the file"},
    {IDS_DOSOPEN_RC, "DosOpen return code "},
    {IDS_DISK_FULL, "The disk is full"},
    {IDS_UNABLE_TO_QUERY_BITS, "Unable to query bitmap bits"},
    {IDS_UNABLE_TO_SET_BITS, "Unable to set bitmap bits"},
    {IDS_LAST_ERROR_RC, "Return code from WinGetLastError "},
    {IDS_UNABLE_TO_PRINT, "Unable to print"},
    {IDS_NO_PRINTER, "No printer installed"},
    {IDS_HEADER_CUT_SHORT, "Bitmap header is cut short"},
    {IDS_BAD_BIT_COUNT, "Bits per pixel must be 1, 4 or 8"},
    {IDS_BAD_SIZE, "Width or height is 0 or over 65535"},
    {IDS_BAD_COLOUR_COUNT, "Wrong colour count for bits per pixel"},
    {IDS_COLOUR_TABLE_OVERLAP, "Colour table runs into the pixels"},
    {IDS_DATA_OUTSIDE_FILE, "Pixel data starts outside the file"},
    {IDS_DATA_CUT_SHORT, "Pixel data is cut short"},
    {IDS_BAD_COMPRESSION, "Unknown compression for this depth"},
    {IDS_RUN_LEAVES_PICTURE, "Compressed run leaves the picture"},
    {IDS_COMPRESSED_ENDS_SOON, "Compressed data ends too soon"},
    {IDS_BAD_HUFFMAN_CODE, "Huffman code does not exist"},
    {IDS_TOO_LARGE, "Picture is too large for memory"},
    {IDS_BAD_PLANES, "Number of planes is not 1"},
    {IDS_BAD_PNG, "PNG picture data is damaged"},
    {IDS_SAVED_ELSEWHERE, "Picture saved in another folder"},
    {IDS_PICTURES_RECOVERED, "Pictures recovered"},
    {IDS_SETTINGS_NOT_READ, "Settings not read"},
    {IDS_INPUT_UNUSABLE, "The input cannot be used"},
};

} // namespace

const char* StringText(unsigned id)
{
    for (const Entry& e : kStrings)
        if (e.id == id)
            return e.text;
    return nullptr;
}

std::string LoadString(unsigned id, std::size_t size)
{
    const char* text = StringText(id);
    std::string s(text ? text : "");
    if (size > 0 && s.size() > size - 1)
        s.resize(size - 1);
    return s;
}
