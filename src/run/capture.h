// Audio capture: the playlist, the recording, the monitor and the probe of
// what the sound card can record. The input (sound card, WAV file or standard
// input) is chosen once at start with platform::audio::setInput().
#pragma once

#include <functional>

#include "platform/audio/device.h"
#include "platform/types.h"
#include "reception/soundthread.h"
#include "records/windata.h"

// Builds the playlist over the audio ring, then posts New to the main window
// and Show spectrum when the spectrum was open at the last exit.
void SetPlay(WINDATA* pvw);

// Opens the input and starts recording into the ring; the buffer messages go
// to pvw->hwndProcess. Returns once the recording runs (or has failed: then
// Stop and an error report are posted to pvw->hwndMain).
void RecordTheWave(WINDATA* pvw);

// Runs RecordTheWave on the recording thread (tidRecord), so opening the
// sound card never blocks the window and only that thread records at the
// recording's priority. Returns at once.
void StartRecordingThread(WINDATA* pvw);

// Ends the recording: waits for the recording thread, lets the playlist run
// into its exit, closes the device and waits for the recorder;
// usWaveDeviceId becomes 0. Never waits for the sound-processing thread.
void StopRecording();

// WM_DEVICE_RETRY, on the window's thread. Automatic mode does not give up on
// a missing or failed sound card: mp1 is the card's error code when it could
// not be opened or failed while recording (said once; the title shows the
// wait and it is tried again every few seconds), 0 when the retry timer
// fires, and mp2 kDeviceBack when the card records again.
constexpr std::uint32_t kDeviceBack = 1;
void RetryDevice(WINDATA* pvw, std::uint32_t mp1, std::uint32_t mp2);

// The thread opening a pipe has answered (WM_INPUT_READY): called by the
// window before it starts the recording again.
void InputOpenFinished();

// Switches hearing the input on or off; applied at once while recording.
void SetMonitor(bool fMonitor, WINDATA* pvw);

// Sets fGlob11025, fGlob16Bit, fGlob22050 and fGlob44100 from the capture
// device's answers. FALSE when it cannot be opened (one error report, all four
// TRUE) or cannot record 8-bit at 11025. With a file or standard input as the
// input there is nothing to probe: TRUE.
bool CheckAudioCapability(WINDATA* pvw);
bool CheckAudioCapability(WINDATA* pvw, platform::audio::AudioDevice& device);

// The recording's end of the ring for the sound-processing thread: a file is
// read no faster than its buffers are processed.
platform::audio::BufferReturn& RecordingBufferReturn();

// Called on the recorder's thread when a file or standard input has ended and
// every buffer of it was processed. Must only post, never wait.
void SetEndOfInputHandler(std::function<void()> onEnd);
