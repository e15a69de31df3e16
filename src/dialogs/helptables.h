// The help tables: which help panel belongs to a window, a menu command or a
// dialog control. Panels are numbered; the numbers name the files of the
// help folder ("717.html").
#pragma once

#include <cstdint>
#include <vector>

// Windows and dialogs that have help (the keys of help table 256).
enum : std::uint16_t {
    HELP_MAIN_WINDOW = 256,
    HELP_VIEW_WINDOW = 257,
    HELP_PARAMETERS_DIALOG = 100,
    HELP_OPEN_DIALOG = 300,
    HELP_INITIAL_DIALOG = 700,
};

// The keys help panel.
constexpr std::uint16_t kKeysHelpPanel = 257;

// The general panel of a window or dialog; 0 when it has none.
std::uint16_t GeneralHelpPanel(std::uint16_t window);

// The panel that the window's subtable gives for a menu command or a dialog
// control; 0 when the subtable has no entry.
std::uint16_t HelpPanelFor(std::uint16_t window, std::uint16_t id);

// Every panel number the tables name, each once, in ascending order.
std::vector<std::uint16_t> AllHelpPanels();
