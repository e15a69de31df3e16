// The sound-processing thread: an object window that takes each filled audio
// buffer, runs the demodulator over it and refreshes the display.
#pragma once

#include <functional>
#include <memory>

#include "platform/audio/recorder.h"
#include "platform/messaging.h"
#include "records/windata.h"

// What the thread asks of the window layer: repaint a client rectangle of the
// main window (right and top exclusive) and the spectrum window.
struct SoundThreadHooks {
    std::function<void(int left, int bottom, int right, int top)> invalidateMain;
    std::function<void()> invalidateSpectrum;
    // Told after each buffer message, with its parameters; outlives the thread.
    platform::audio::BufferReturn* recording = nullptr;
    std::function<void()> onCreate; // builds the playlist and posts New
    // False when the input waits for the thread (a file read as fast as it is
    // decoded): a full queue then is no backlog, and ulMsgCount stays 0.
    bool countBacklog = true;
};

// With an input that waits for the thread (countBacklog false) the thread
// also waits while the demodulator has heard a start tone and the window has
// not yet answered (state 10): a file read at full speed would otherwise run
// past the phasing signal of the next picture. The window thread wakes it
// after changing the state; ending the program opens the gate for good.
void WakeSoundThread();
void OpenSoundGate();

// Samples processed since the program started: the position in a recording.
std::uint64_t ProcessedSamples();

// Starts the thread; its object window's handle goes to pvw->hwndProcess.
std::unique_ptr<platform::ObjectWindow> StartProcessSoundThread(WINDATA* pvw, SoundThreadHooks hooks);

// The handling of one buffer message, exposed for tests: processing and the
// refresh rule.
void ProcessSoundBuffer(unsigned ulBufferNum, WINDATA* pvw, platform::Poster& post);
void RefreshAfterBuffer(unsigned ulBufferNum, WINDATA* pvw, platform::Poster& post, const SoundThreadHooks& hooks);
