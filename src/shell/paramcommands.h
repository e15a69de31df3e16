// The settings commands of the main window and the first run: "Set
// ~parameters", "Set ~initial parameters", and what the first start of the
// program shows a new user.
#pragma once

#include "platform/types.h"
#include "records/windata.h"

// Command 272: the Set Parameters dialog; a change makes a new picture.
platform::MResult SetParametersCommand(WINDATA* pvw);
// Command 292: the Set Initial Parameters dialog.
platform::MResult InitialParametersCommand(WINDATA* pvw);

// The first run: general help, then the Set Initial Parameters dialog with
// the time zone's clock difference. Unattended (nobody to answer a dialog)
// the defaults are taken and standard error says so.
void StartFirstRun(WINDATA* pvw);
