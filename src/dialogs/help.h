// Help for picture windows and their dialogs. Every picture window has its
// own help instance (WINDATA::hwndHelp), a window handle that takes the help
// requests below and shows panels by number, from the help folder, in a
// window of its own titled "Help for Korvanel". Menu items (F1 while one is
// highlighted) and dialog controls (F1 or a dialog's Help button) find their
// panels in the help tables (dialogs/helptables.h).
//
// For a dialog:
//     SetHelpId(spinHours, 703);                       // each control with help
//     InstallDialogHelp(&dialog, HELP_INITIAL_DIALOG, pvw, helpButton);
// F1 then shows the panel of the control that holds the focus (or contains
// it: the entry field of a combo box, the text of a spin box), else the
// dialog's general panel.
#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "records/windata.h"

class QAbstractButton;
class QDialog;
class QWidget;

// Requests to a help instance (sent to hwndHelp) and the notices it sends to
// its window.
enum : std::uint32_t {
    HM_DISPLAY_HELP = 546,       // mp1: panel number; 0: the panel on using help
    HM_EXT_HELP = 547,           // the window's general panel
    HM_HELP_CONTENTS = 555,      // the list of every panel
    HM_ERROR = 558,              // to the window: answered 0
    HM_QUERY_KEYS_HELP = 560,    // to the window: answered with the keys panel
    HM_EXT_HELP_UNDEFINED = 562, // to the window: answered 0
    HM_INFORM = 564,             // to the window: an inform link was chosen, mp1 its number
};

// The folder that holds the panels ("256.html" ...): "help" in the program's
// data folder unless set.
void SetHelpFolder(const std::string& path);
std::string HelpFolder();

// Creates the window's help instance during the window's creation: sets
// hwndHelp and fHelpEnabled. When the panels cannot be found, shows "Cannot
// create help instance" under "Initialization Error" and leaves the window
// without help.
void HelpInit(WINDATA* pvw);
// Destroys the window's help instance and its help window.
void HelpDestroy(WINDATA* pvw);

// The help menu: "~Using help" (286), "~General help" (287), "Help
// ~contents" (288). Nothing happens while fHelpEnabled is clear.
void HelpCommand(const WINDATA* pvw, std::uint32_t cmd);

// Shows a panel by number in the window's help; false when the window has no
// help.
bool HelpShowPanel(const WINDATA* pvw, std::uint16_t panel);

// The panel on show in the window's help window ("717", "contents",
// "using"), empty when it shows none.
std::string HelpPanelShown(const WINDATA* pvw);

// Where a help window of the preferred size goes on a screen's free area:
// beside its anchor (the window or dialog that asked), on the right where
// there is room, else on the left, narrower if need be, top edges level.
QRect HelpPlace(QSize preferred, QRect anchor, QRect screen);

// Marks a dialog control with its id in the dialog's help subtable.
void SetHelpId(QWidget* control, std::uint16_t id);

// Gives a dialog its help: F1 anywhere in it and a click on helpButton show
// the panel for the focused control. The button takes no focus.
void InstallDialogHelp(QDialog* dialog, std::uint16_t dialogId, const WINDATA* pvw,
                       QAbstractButton* helpButton = nullptr);

// The panel that F1 shows in the dialog now.
std::uint16_t DialogHelpPanel(const QWidget* dialog);
