// The program's choice of audio input, made once at start from the command
// line: the sound card (--device NAME), a WAV file (--input FILE) or standard
// input (--input -), optionally paced in real time (--realtime).
//
// A file or standard input is opened once and kept for the run: a recording
// stopped and started again goes on where it stopped.
#pragma once

#include <optional>
#include <string>

#include "platform/audio/source.h"

namespace platform::audio {

enum class InputKind { SoundCard, File, Stdin };

struct InputConfig {
    InputKind kind = InputKind::SoundCard;
    std::string path;               // the WAV file (File)
    std::string device = "default"; // the ALSA capture device (SoundCard)
    bool realtime = false;          // pace a file or standard input at its rate
    AudioFormat rawFormat;          // standard input without a WAV header: the settings' format
    bool raw = false;               // the file or standard input is raw samples in rawFormat (--raw)
    int stdinFd = 0;                // the descriptor read for Stdin
};

// Sets the input and forgets any input opened before.
void setInput(const InputConfig& config);
const InputConfig& inputConfig();

// The format of a file or standard input, from its header (standard input
// without one, or any input marked raw: rawFormat); opens the input if needed, which for standard input
// waits for its first bytes. Empty for the sound card, whose format is the
// settings', and when the input cannot be read: error then says why.
std::optional<AudioFormat> inputFormat(std::string* error = nullptr);

// The opened file or standard input, null with error set when it cannot be
// opened (or the input is the sound card). Owned here for the run. Opening
// waits for the input's first bytes (an idle pipe may send nothing for a
// long time); no lock is held meanwhile.
AudioSource* inputSource(std::string& error);

// A pipe, socket or terminal may send nothing for a long time; a file never
// waits, nor does the sound card.
bool mayWaitForBytes(const InputConfig& config);

// The input has been opened, or has failed to open: inputSource() no longer waits.
bool inputOpened();

// Ends an open waiting for the first bytes: inputSource() returns null with
// the error kOpenCancelled, and a later call waits again. Safe from any thread.
void cancelInputOpen();

} // namespace platform::audio
