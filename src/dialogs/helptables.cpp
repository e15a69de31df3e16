#include "dialogs/helptables.h"

#include <algorithm>

#include "records/messages.h"

namespace {

struct General {
    std::uint16_t window;
    std::uint16_t panel;
};

constexpr General kGeneral[] = {
    {HELP_MAIN_WINDOW, 256},       {HELP_VIEW_WINDOW, 749}, {HELP_INITIAL_DIALOG, 740},
    {HELP_PARAMETERS_DIALOG, 750}, {HELP_OPEN_DIALOG, 760},
};

struct Entry {
    std::uint16_t id;
    std::uint16_t panel;
    bool inMain; // subtable 256
    bool inView; // subtable 257
};

// Menu commands of the main window (256) and of viewing windows (257).
constexpr Entry kMenuEntries[] = {
    {CMD_NEW, 701, true, false},
    {CMD_CREATE_VIEW, 702, true, false},
    {CMD_OPEN, 703, true, true},
    {CMD_SAVE, 704, true, true},
    {CMD_SAVE_AS, 705, true, true},
    {CMD_DELETE, 706, true, true},
    {CMD_PRINT, 707, true, true},
    {CMD_ALIGN, 708, true, true},
    {CMD_SKEW, 759, true, false},
    {CMD_AUTO, 711, true, false},
    {CMD_START_SYNC, 712, true, false},
    {CMD_START_NOW, 713, true, false},
    {CMD_STOP, 714, true, false},
    {CMD_FAST_UPDATE, 766, true, false},
    {CMD_POLARITY, 767, true, false},
    {CMD_MONITOR, 765, true, false},
    {CMD_TRACK_CENTRE, 758, true, false},
    {CMD_ROTATE180, 715, true, true},
    {CMD_ROTATE90, 726, true, true},
    {CMD_NEGATIVE, 716, true, true},
    {CMD_CROP, 709, true, true},
    {CMD_UNDO_CROPS, 710, true, true},
    {CMD_INITIAL_PARAMETERS, 725, true, false}, // also the Image submenu's title
    {CMD_SET_PARAMETERS, 717, true, false},
    {CMD_STATIONS, 770, true, false},
    {CMD_SCALE, 719, true, true},
    {CMD_SPECTRUM, 720, true, false},
    {CMD_PAUSE, 721, true, true},
    {CMD_FORWARD, 722, true, true},
    {CMD_BACKWARD, 723, true, true},
    {CMD_CONTINUOUS, 727, true, true},
    {CMD_REPLAY, 724, true, true},
};

struct ControlEntry {
    std::uint16_t dialog;
    std::uint16_t control;
    std::uint16_t panel;
};

// Dialog controls: Set Parameters (100), Open (300), Set Initial Parameters (700).
constexpr ControlEntry kControlEntries[] = {
    {100, 101, 751}, {100, 102, 752}, {100, 114, 753}, {100, 103, 754}, {100, 110, 755}, {100, 113, 756},
    {100, 104, 757}, {300, 301, 761}, {300, 302, 762}, {300, 303, 763}, {300, 304, 764}, {700, 701, 741},
    {700, 702, 741}, {700, 703, 742}, {700, 704, 742}, {700, 705, 742}, {700, 706, 743},
};

} // namespace

std::uint16_t GeneralHelpPanel(std::uint16_t window)
{
    for (const General& g : kGeneral)
        if (g.window == window)
            return g.panel;
    return 0;
}

std::uint16_t HelpPanelFor(std::uint16_t window, std::uint16_t id)
{
    if (window == HELP_MAIN_WINDOW || window == HELP_VIEW_WINDOW) {
        for (const Entry& e : kMenuEntries)
            if (e.id == id && (window == HELP_MAIN_WINDOW ? e.inMain : e.inView))
                return e.panel;
        return 0;
    }
    for (const ControlEntry& c : kControlEntries)
        if (c.dialog == window && c.control == id)
            return c.panel;
    return 0;
}

std::vector<std::uint16_t> AllHelpPanels()
{
    std::vector<std::uint16_t> panels{kKeysHelpPanel};
    for (const General& g : kGeneral)
        panels.push_back(g.panel);
    for (const Entry& e : kMenuEntries)
        panels.push_back(e.panel);
    for (const ControlEntry& c : kControlEntries)
        panels.push_back(c.panel);
    std::sort(panels.begin(), panels.end());
    panels.erase(std::unique(panels.begin(), panels.end()), panels.end());
    return panels;
}
