#include "shell/menus.h"

#include "records/messages.h"

namespace {

using platform::MenuItem;

constexpr MenuItem sub(std::uint32_t id, const char* text, bool disabled = false)
{
    return MenuItem{MenuItem::Submenu, id, text, disabled, 0};
}
constexpr MenuItem item(std::uint32_t id, const char* text, bool disabled = false, char accel = 0)
{
    return MenuItem{MenuItem::Item, id, text, disabled, accel};
}
// An item the program checks and unchecks.
constexpr MenuItem toggle(std::uint32_t id, const char* text, bool disabled = false, char accel = 0)
{
    return MenuItem{MenuItem::Item, id, text, disabled, accel, true};
}
constexpr MenuItem sep()
{
    return MenuItem{MenuItem::Separator, 0, "", false, 0};
}

// Both trees come from one list; `mainOnly` entries are left out of the
// viewing window's menu.
struct Entry {
    MenuItem item;
    bool mainOnly;
};

const Entry kEntries[] = {
    {sub(0, "~File"), false},
    {item(CMD_NEW, "~New", true), true},
    {sep(), true},
    {item(CMD_CREATE_VIEW, "Create ~viewing window"), true},
    {item(CMD_OPEN, "~Open\tCtl-O", true, 'O'), false},
    {sep(), false},
    {item(CMD_SAVE, "~Save\tCtl-S", true, 'S'), false},
    {item(CMD_SAVE_AS, "Save ~as", true), false},
    {sep(), false},
    {item(CMD_DELETE, "~Delete", true), false},
    {sep(), false},
    {item(CMD_PRINT, "~Print\tCtl-P", true, 'P'), false},
    {sub(0, "~Alignment"), false},
    {toggle(CMD_ALIGN, "~Align"), false},
    {item(CMD_SKEW, "~Skew"), false},
    {toggle(CMD_AUTO_SLANT, "Automatic ~slant"), true},
    {sub(0, "~Record"), true},
    {toggle(CMD_AUTO, "~Auto sync & save\tCtl-A", true, 'A'), true},
    {item(CMD_START_SYNC, "Start on ~sync\tCtl-G", true, 'G'), true},
    {item(CMD_START_NOW, "Start ~now\tCtl-N", true, 'N'), true},
    {sep(), true},
    {item(CMD_STOP, "S~top", true), true},
    {sep(), true},
    {toggle(CMD_FAST_UPDATE, "~Fast update"), true},
    {item(CMD_POLARITY, "Negati~ve"), true},
    {toggle(CMD_MONITOR, "~Monitor"), true},
    {toggle(CMD_TRACK_CENTRE, "Auto tune from sync ~pulses"), true},
    {sub(CMD_INITIAL_PARAMETERS, "~Image", true), false},
    {item(CMD_ROTATE90, "~Rotate 90"), false},
    {item(CMD_ROTATE180, "R~otate 180"), false},
    {item(CMD_NEGATIVE, "~Negative"), false},
    {item(CMD_CROP, "~Crop"), false},
    {item(CMD_UNDO_CROPS, "~Undo all crops", true), false},
    {sub(MENU_OPTIONS, "~Options"), true},
    {item(CMD_INITIAL_PARAMETERS, "Set ~initial parameters"), true},
    {item(CMD_SET_PARAMETERS, "Set ~parameters"), true},
    {item(CMD_STATIONS, "S~tations..."), true},
    {sub(0, "~Window"), false},
    {toggle(CMD_SCALE, "Scale to ~window"), false},
    {sep(), true},
    {toggle(CMD_SPECTRUM, "Show ~spectrum"), true},
    {sub(MENU_SHOW, "~Show", true), false},
    {toggle(CMD_PAUSE, "~Pause\tCtl-Z", false, 'Z'), false},
    {sep(), false},
    {item(CMD_FORWARD, "~Forward\tCtl-F", false, 'F'), false},
    {item(CMD_BACKWARD, "~Backward\tCtl-B", false, 'B'), false},
    {sep(), false},
    {toggle(CMD_CONTINUOUS, "~Continuous"), false},
    {item(CMD_REPLAY, "~Replay"), false},
    {sub(0, "~Help"), false},
    {item(CMD_HELP_CONTENTS, "Help ~contents"), false},
    {item(CMD_GENERAL_HELP, "~General help"), false},
    {item(CMD_USING_HELP, "~Using help"), false},
    {sep(), false},
    {item(CMD_PRODUCT_INFO, "~Product information"), false},
};

platform::MenuTable build(bool main)
{
    platform::MenuTable t;
    bool skipSub = false;
    for (const Entry& e : kEntries) {
        if (e.item.kind == MenuItem::Submenu)
            skipSub = !main && e.mainOnly;
        if (skipSub || (!main && e.mainOnly))
            continue;
        t.push_back(e.item);
    }
    return t;
}

} // namespace

const platform::MenuTable& MainMenuTable()
{
    static const platform::MenuTable t = build(true);
    return t;
}

const platform::MenuTable& ViewMenuTable()
{
    static const platform::MenuTable t = build(false);
    return t;
}
