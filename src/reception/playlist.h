// The recorder's playlist over the audio ring: fill buffer i, report i, for
// the twenty buffers, then a branch whose target keeps the recording going
// (0) or lets it run into the exit (41).
#pragma once

#include "records/faxdata.h"

// Builds the 42 instructions in px->aplayList.
void BuildPlaylist(FAXDATA& x);

// Sets the branch target: kBranchLoop while recording, kBranchEnd to stop.
void SetPlaylistLoop(FAXDATA& x, std::uint32_t target);
