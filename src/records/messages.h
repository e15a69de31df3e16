// The program's private messages, 4096 to 4121, and its command values.
// Those marked "command" travel as WM_COMMAND with the number as the command.
#pragma once

#include <cstdint>

enum : std::uint32_t {
    WM_USER = 4096,
    WM_ALIGN_COLUMN = 4096,
    WM_REALIGN_ROWS = 4097,
    WM_SHOW_FILENAME = 4098,
    WM_NEXT_PICTURE = 4099,
    WM_SLIDE_STEP = 4100,
    WM_SHOW_ERROR = 4101,
    WM_CROP_SCROLL = 4102,
    WM_FALLING_BEHIND = 4103,
    WM_PICTURE_START = 4104,
    CMD_PICTURE_END = 4105, // command
    WM_CENTRE_STEP = 4108,
    WM_AWAIT_PHASING = 4109,
    WM_JOB_SAVE = 4110,
    CMD_SAVE_DONE = 4111, // command
    WM_JOB_PRINT = 4112,
    CMD_PRINT_DONE = 4113, // command
    WM_JOB_ROTATE180 = 4114,
    CMD_ROTATE180_DONE = 4115, // command
    WM_JOB_ROTATE90 = 4116,
    CMD_ROTATE90_DONE = 4117, // command
    WM_SKEW_CHANGED = 4118,
    WM_SKEW_PICTURE = 4119,
    WM_SHUTDOWN_DONE = 4120,
    WM_JOB_SHUTDOWN = 4121,
    WM_INPUT_ENDED = 4122,  // a recording from a file or standard input has ended
    WM_OPEN_FILES = 4123,   // mp1: a new std::vector<std::string> of picture paths to show; the window frees it
    WM_INPUT_READY = 4140,  // a pipe has sent its header, or failed: the recording can start
    WM_DEVICE_RETRY = 4141, // try the capture device again
    WM_STATION_TICK = 4160, // the station schedule's clock: tune, begin and end slots, show what comes next
};

// Menu and command values.
enum : std::uint32_t {
    IDM_MAIN = 256,
    IDM_VIEW = 257,
    CMD_CREATE_VIEW = 258,
    CMD_NEW = 260,
    CMD_OPEN = 261,
    CMD_SAVE = 262,
    CMD_SAVE_AS = 263,
    CMD_DELETE = 264,
    CMD_PRINT = 265,
    CMD_AUTO = 266,
    CMD_START_SYNC = 267,
    CMD_START_NOW = 268,
    CMD_STOP = 269,
    CMD_ROTATE180 = 270,
    CMD_NEGATIVE = 271,
    CMD_SET_PARAMETERS = 272,
    CMD_SCALE = 274,
    CMD_SPECTRUM = 275,
    CMD_CROP = 277,
    CMD_UNDO_CROPS = 278,
    MENU_SHOW = 279,
    CMD_PAUSE = 280,
    CMD_FORWARD = 281,
    CMD_BACKWARD = 282,
    CMD_REPLAY = 283,
    CMD_ALIGN = 284,
    CMD_USING_HELP = 286,
    CMD_GENERAL_HELP = 287,
    CMD_HELP_CONTENTS = 288,
    CMD_PRODUCT_INFO = 290,
    CMD_FAST_UPDATE = 291,
    CMD_INITIAL_PARAMETERS = 292, // also the Image submenu title
    MENU_OPTIONS = 293,
    CMD_ROTATE90 = 294,
    CMD_CONTINUOUS = 295,
    CMD_POLARITY = 296,
    CMD_SKEW = 297,
    CMD_MONITOR = 298,
    CMD_TRACK_CENTRE = 299,
    CMD_AUTO_SLANT = 320, // the robust front end's automatic slant, on or off
    CMD_STATIONS = 330,   // Options > Stations: the stations and the slots followed
};

// Timer ids; a tick arrives as the message of the same number.
enum : std::uint32_t {
    TIMER_SLIDE = 4100,
    TIMER_CROP = 4102,
    TIMER_STATION = 4160, // WM_STATION_TICK
};

// The name of a private message or command for diagnostics, or nullptr.
const char* MessageName(std::uint32_t msg);
