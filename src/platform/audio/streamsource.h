// Audio sources over a file descriptor: a WAV file, or standard input
// carrying a WAV stream or raw samples.
//
// A read blocked on an idle pipe is ended by interrupt(), so a recording
// from standard input can always be stopped.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/source.h"

namespace platform::audio {

// While a source opens it waits for the first bytes and the header; a
// readable cancelFd (a pipe's read end, -1 none) ends that wait: the open
// fails with error set to kOpenCancelled.
inline constexpr const char* kOpenCancelled = "the input was not opened: cancelled";

// Opens a WAV file of mono 8-bit or 16-bit PCM. On failure returns null and
// sets error to a message naming the file and the reason (a folder, no
// samples, an unusable rate or width).
std::unique_ptr<AudioSource> openWavFile(const std::string& path, std::string& error, int cancelFd = -1);

// Reads from fd (standard input is 0): a WAV stream when it starts with
// "RIFF", raw samples in rawFormat otherwise. name is used in messages.
// The descriptor stays open; it is not closed by the source.
std::unique_ptr<AudioSource> openStreamInput(int fd, const AudioFormat& rawFormat, std::string& error,
                                             const std::string& name = "standard input", int cancelFd = -1);

// Raw samples in format whatever their first bytes are: the file at path, or
// fd when path is empty.
std::unique_ptr<AudioSource> openRawInput(int fd, const std::string& path, const AudioFormat& format,
                                          std::string& error);

// Rates a recording may have: the receiver's timing works in 16-bit sample
// counts per line, so a rate above 65535 cannot be followed. The white tone,
// 2300 Hz, must lie well below half the rate for its half-cycles to be
// measured: 8000, the lowest rate sound cards and SDR programs offer, gives
// 3.5 samples per cycle of it.
constexpr std::uint32_t kMinSampleRate = 8000;
constexpr std::uint32_t kMaxSampleRate = 65535;

} // namespace platform::audio
