// The audio input of this run, chosen on the command line: the sound card,
// a WAV file or standard input. A file's own rate and sample width are used
// for the run while the stored settings keep the user's own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/audioformat.h"
#include "platform/types.h"
#include "run/options.h"

struct RunInput {
    bool overridden = false;
    std::uint16_t userRate = 0, userBits = 0;
    std::uint16_t runRate = 0, runBits = 0; // the file's format, used for the run
};

// Sets the audio input from the options and, for a file or standard input,
// the run's sample format and the clock that names pictures. False with
// error set when the input cannot be used. A pipe (standard input or a named
// one) is not read here: its format is taken when its header arrives, on the
// recording's own thread (RecordTheWave). `input` must live for the run.
bool ConfigureInput(const Options& options, RunInput& input, std::string& error);
// Takes a file's or standard input's own rate and width for the run; the
// user's own are kept to be put back. Called at start for a regular file,
// and on the window's thread once a pipe has sent its header.
void ApplyInputFormat(const platform::audio::AudioFormat& format);
// Puts the user's own format back before the settings are written, except
// where the user chose another in Set Parameters during the run.
void RestoreUserFormat(const RunInput& input);
// After the main window exists: automatic mode and exit-at-end as asked.
void StartInputRun(const Options& options, platform::Hwnd main);
// Shows the progress of a file or pipe on a terminal, once its format is known.
void StartInputProgress();

// The bundled sample recording, or empty when it cannot be found.
std::string DemoRecordingPath();
