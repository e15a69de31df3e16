#include "records/messages.h"

const char* MessageName(std::uint32_t msg)
{
    switch (msg) {
    case WM_ALIGN_COLUMN: return "WM_ALIGN_COLUMN";
    case WM_REALIGN_ROWS: return "WM_REALIGN_ROWS";
    case WM_SHOW_FILENAME: return "WM_SHOW_FILENAME";
    case WM_NEXT_PICTURE: return "WM_NEXT_PICTURE";
    case WM_SLIDE_STEP: return "WM_SLIDE_STEP";
    case WM_SHOW_ERROR: return "WM_SHOW_ERROR";
    case WM_CROP_SCROLL: return "WM_CROP_SCROLL";
    case WM_FALLING_BEHIND: return "WM_FALLING_BEHIND";
    case WM_PICTURE_START: return "WM_PICTURE_START";
    case CMD_PICTURE_END: return "CMD_PICTURE_END";
    case WM_CENTRE_STEP: return "WM_CENTRE_STEP";
    case WM_AWAIT_PHASING: return "WM_AWAIT_PHASING";
    case WM_JOB_SAVE: return "WM_JOB_SAVE";
    case CMD_SAVE_DONE: return "CMD_SAVE_DONE";
    case WM_JOB_PRINT: return "WM_JOB_PRINT";
    case CMD_PRINT_DONE: return "CMD_PRINT_DONE";
    case WM_JOB_ROTATE180: return "WM_JOB_ROTATE180";
    case CMD_ROTATE180_DONE: return "CMD_ROTATE180_DONE";
    case WM_JOB_ROTATE90: return "WM_JOB_ROTATE90";
    case CMD_ROTATE90_DONE: return "CMD_ROTATE90_DONE";
    case WM_SKEW_CHANGED: return "WM_SKEW_CHANGED";
    case WM_SKEW_PICTURE: return "WM_SKEW_PICTURE";
    case WM_SHUTDOWN_DONE: return "WM_SHUTDOWN_DONE";
    case WM_JOB_SHUTDOWN: return "WM_JOB_SHUTDOWN";
    case WM_INPUT_ENDED: return "WM_INPUT_ENDED";
    case WM_OPEN_FILES: return "WM_OPEN_FILES";
    case WM_INPUT_READY: return "WM_INPUT_READY";
    case WM_DEVICE_RETRY: return "WM_DEVICE_RETRY";
    case WM_STATION_TICK: return "WM_STATION_TICK";
    default: return nullptr;
    }
}
