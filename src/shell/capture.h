// Audio capture: the playlist, the recording, the monitor and the probe of
// what the sound card can record. The input (sound card, WAV file or standard
// input) is chosen once at start with platform::audio::setInput().
#pragma once

#include <functional>

#include "platform/audio/device.h"
#include "platform/types.h"
#include "records/windata.h"

// Builds the playlist over the audio ring, then posts New to the main window
// and Show spectrum when the spectrum was open at the last exit.
void SetPlay(WINDATA* pvw);

// Opens the input and starts recording into the ring; the buffer messages go
// to pvw->hwndProcess. Returns once the recording runs (or has failed: then
// Stop and an error report are posted to pvw->hwndMain).
void RecordTheWave(WINDATA* pvw);

// Automatic mode tries a missing or failed sound card again (WM_DEVICE_RETRY).
void RetryDevice(WINDATA* pvw);

// The thread opening a pipe has answered (WM_INPUT_READY): called by the
// window before it starts the recording again.
void InputOpenFinished();

// Ends the recording: lets the playlist run into its exit, closes the device
// and waits for the recorder; usWaveDeviceId becomes 0. Never waits for the
// sound-processing thread.
void StopRecording(WINDATA* pvw);

// Switches hearing the input on or off; applied at once while recording.
void SetMonitor(bool fMonitor, WINDATA* pvw);

// Sets fGlob11025, fGlob16Bit, fGlob22050 and fGlob44100 from the capture
// device's answers. FALSE when it cannot be opened (one error report, all four
// TRUE) or cannot record 8-bit at 11025. With a file or standard input as the
// input there is nothing to probe: TRUE.
bool CheckAudioCapability(WINDATA* pvw);
bool CheckAudioCapability(WINDATA* pvw, platform::audio::AudioDevice& device);

// The sound-processing thread calls this after each playlist message with the
// message's two parameters: a file is read no faster than its buffers are
// processed. Messages of an earlier recording are told apart by mp1.
void RecordingBufferDone(platform::MParam mp1, platform::MParam mp2);

// Called on the recorder's thread when a file or standard input has ended and
// every buffer of it was processed. Must only post, never wait.
void SetEndOfInputHandler(std::function<void()> onEnd);
