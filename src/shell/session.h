// How this run of the program takes its input and ends: the choices of the
// command line that the window procedures act on.
#pragma once

#include <string>

#include "records/windata.h"

struct Session {
    bool exitAtEnd = false;     // close when the input ends and the last picture is saved
    bool inputEnded = false;    // a file or standard input has run out
    bool fileInput = false;     // the audio comes from a file or standard input
    bool saveRequested = false; // a Save is on its way or in progress
    bool autoAtStart = false;   // switch on Auto sync & save after the first New
    bool unattended = false;    // nobody answers a dialog: no display, --demo, or a file run to its end
    std::string pictureDir;     // where received pictures go (--output-dir); empty: KORVEX
    int exitCode = 0;           // 2 when the input could not be used
};

Session& CurrentSession();

// Something was lost during the run (a picture or the input failed part-way):
// the program ends with status 1. Safe from any thread.
void NoteRunFailure();
bool RunFailed();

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
