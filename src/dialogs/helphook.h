// Help requests from the dialogs: a panel number handed to the window's help.
// The help window installs the hook; until one is installed a request does
// nothing.
#pragma once

#include "records/windata.h"

using DialogHelpFn = void (*)(WINDATA* pvw, int panel);

void SetDialogHelpHook(DialogHelpFn fn);
// Shows a help panel for the window; nothing when no help is installed or the
// window has none (fHelpEnabled clear).
void ShowDialogHelp(WINDATA* pvw, int panel);
