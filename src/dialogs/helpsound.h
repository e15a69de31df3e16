// The sample sound that the help's "inform" link plays: "CRICKET.WAV", a few
// seconds of a fax broadcast, from the program's data folder.
#pragma once

#include "records/windata.h"

// Plays the sample sound for the window; while the sound card records a fax
// it says so instead and plays nothing.
void PlayHelpSound(const WINDATA* pvw);
