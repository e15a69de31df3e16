#include "dialogs/helphook.h"

namespace {
DialogHelpFn helpHook = nullptr;
} // namespace

void SetDialogHelpHook(DialogHelpFn fn)
{
    helpHook = fn;
}

void ShowDialogHelp(WINDATA* pvw, int panel)
{
    if (helpHook && pvw && pvw->fHelpEnabled)
        helpHook(pvw, panel);
}
