#include "shell/paramcommands.h"

#include <cstdio>
#include <ctime>

#include "dialogs/setinitial.h"
#include "dialogs/setparams.h"
#include "platform/messaging.h"
#include "platform/window.h"
#include "records/messages.h"
#include "run/session.h"

using namespace platform;

namespace {
// Set by the first run: the next Set Initial Parameters offers the time
// zone's clock difference instead of the stored one.
bool offerZoneDifference = false;
} // namespace

MResult SetParametersCommand(WINDATA* pvw)
{
    if (RunSetParamsDialog(frameOf(pvw->hwndMain), pvw) == kParamsChanged)
        post(pvw->hwndMain, WM_COMMAND, CMD_NEW, 0);
    return 0;
}

MResult InitialParametersCommand(WINDATA* pvw)
{
    const ClockDifference zone = ZoneClockDifference(std::time(nullptr));
    const bool offerZone = offerZoneDifference;
    offerZoneDifference = false;
    RunSetInitialDialog(frameOf(pvw->hwndMain), pvw, offerZone ? &zone : nullptr);
    return 0;
}

void StartFirstRun(WINDATA* pvw)
{
    if (CurrentSession().unattended) {
        std::fputs("korvanel: first run: the default settings are taken without asking; "
                   "Set initial parameters can change them later\n",
                   stderr);
        return;
    }
    offerZoneDifference = true;
    post(pvw->hwndMain, WM_COMMAND, CMD_GENERAL_HELP, 0);
    post(pvw->hwndMain, WM_COMMAND, CMD_INITIAL_PARAMETERS, 0);
}
