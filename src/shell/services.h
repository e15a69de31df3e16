// The services the window procedures use from the audio, worker and help
// layers, gathered in one place.
#pragma once

#include <string>

#include "records/windata.h"

// Tones: silent where there is no playback device.
void Beep(int hz, int ms);

// The audio device's own text for an error code, empty when it has none.
std::string AudioErrorText(unsigned code);

// The sound-processing thread and the background worker, started by the
// main window's creation. The worker's shutdown job waits for the
// sound-processing and spectrum threads.
void StartSoundThread(WINDATA* pvw);
void StartBackground(WINDATA* pvw);
void JoinBackground();
// Ends the sound thread when the start failed after it (the worker could not start).
void EndSoundThread();
