// Progress of a recording decoded from a file or standard input, shown on
// standard error when it is a terminal: the position reached (of the whole,
// when the length is known) and the pictures saved so far, rewritten in place
// twice a second. Nothing is shown when standard error is not a terminal.
#pragma once

#include <cstdint>
#include <string>

// totalSamples 0: the length is not known (a pipe).
void StartProgress(std::uint64_t totalSamples, std::uint32_t sampleRate);
void StopProgress();

// The line shown, e.g. "0:12:05 of 2:00:00 (10%), 3 pictures".
std::string ProgressText(std::uint64_t samples, std::uint64_t totalSamples, std::uint32_t sampleRate,
                         unsigned pictures);
