// The main window's handling of the run's input: its end, and a pipe's
// header that has arrived.
#pragma once

#include "records/windata.h"

// The input ran out: the picture in progress ends as at its stop tone, the
// recording stops as Stop would; with exit-at-end the window then closes
// once the picture is saved.
void OnInputEnded(WINDATA* pvw);
// A pipe has sent its header, or failed to (WM_INPUT_READY): the run takes
// its format and the recording starts; an unusable input is reported and
// ends the run as its end would (exit code 2).
void OnInputReady(WINDATA* pvw);
// After a save, or when nothing is left to save: close if the run is over.
void CloseIfRunIsOver(WINDATA* pvw);
