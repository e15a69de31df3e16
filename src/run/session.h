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
    bool closing = false;       // the main window is closing: nothing starts again
    bool cannotRun = false;     // the window's threads could not be started: it ends before it shows
};

Session& CurrentSession();

// Something was lost during the run (a picture or the input failed part-way):
// the program ends with status 1. Safe from any thread.
void NoteRunFailure();
bool RunFailed();
