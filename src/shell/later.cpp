#include "dialogs/about.h"
#include "dialogs/help.h"
#include "platform/desktop.h"
#include "platform/messaging.h"
#include "platform/window.h"
#include "shell/commands_later.h"
#include "records/globals.h"
#include "shell/mainwindow.h"
#include "dialogs/viewwindow.h"
#include "shell/menus.h"
#include "shell/paramcommands.h"
#include "shell/mousetools.h"
#include "shell/pictureops.h"
#include "shell/spectrum.h"
#include "records/messages.h"

using namespace platform;

MResult LaterCommand(WINDATA* pvw, std::uint32_t cmd)
{
    switch (cmd) {
    case CMD_CREATE_VIEW: CreateViewingWindow(); return 0;
    case CMD_OPEN: OpenCommand(pvw); return 0;
    case CMD_INITIAL_PARAMETERS: return InitialParametersCommand(pvw);
    case CMD_SET_PARAMETERS: return SetParametersCommand(pvw);
    case CMD_CROP: ToggleCrop(pvw); return 0;
    case CMD_ALIGN: ToggleAlign(pvw); return 0;
    case CMD_SKEW: ToggleSkew(pvw); return 0;
    case CMD_NEGATIVE: OnNegative(pvw); return 0;
    case CMD_SPECTRUM:
        if (pvw == pwsave)
            ShowSpectrum(pvw);
        return 0;
    case CMD_DELETE:
    case CMD_PAUSE:
    case CMD_FORWARD:
    case CMD_BACKWARD:
    case CMD_REPLAY:
    case CMD_CONTINUOUS: SlideCommand(pvw, cmd); return 0;
    case CMD_USING_HELP:
    case CMD_GENERAL_HELP:
    case CMD_HELP_CONTENTS: HelpCommand(pvw, cmd); return 0;
    case CMD_PRODUCT_INFO: ShowProductInformation(pvw); return 0;
    default: return 0;
    }
}
