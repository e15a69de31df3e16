#include "shell/strings.h"

std::string LoadString(unsigned id, std::size_t size)
{
    const char* text = "";
    switch (id) {
    case IDS_MCI_ADAPTER: text = "MCI Error: Unable to open adapter"; break;
    case IDS_UNKNOWN_ERROR: text = "Unknown error code"; break;
    case IDS_NOT_KEEPING_UP: text = "Program not keeping up with fax input"; break;
    case IDS_REDUCE_LOAD: text = "Reduce the load on system"; break;
    case IDS_MCI_AMPLIFIER: text = "MCI Error: Unable to open amplifier"; break;
    case IDS_ERROR_READING: text = "Error reading bitmap"; break;
    case IDS_NOT_A_BITMAP: text = "File is not a bitmap"; break;
    case IDS_ANCIENT_BITMAP: text = "File is an ancient bitmap"; break;
    case IDS_UNABLE_TO_OPEN: text = "Unable to open the file"; break;
    case IDS_OPEN_RETURN_CODE: text = "DosOpen return code "; break;
    case IDS_DISK_FULL: text = "The disk is full"; break;
    case IDS_QUERY_BITS: text = "Unable to query bitmap bits"; break;
    case IDS_SET_BITS: text = "Unable to set bitmap bits"; break;
    case IDS_LAST_ERROR: text = "Return code from WinGetLastError "; break;
    case IDS_UNABLE_TO_PRINT: text = "Unable to print"; break;
    case IDS_NO_PRINTER: text = "No printer installed"; break;
    default: break;
    }
    std::string s(text);
    if (size > 0 && s.size() > size - 1)
        s.resize(size - 1);
    return s;
}
