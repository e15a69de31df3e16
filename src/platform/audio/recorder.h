// The recorder: runs the playlist of the reception record over the audio ring
// on its own thread.
//
// Instructions: data fills the buffer at operand one (operand two bytes) from
// the source; message posts MM_MCIPLAYLISTMESSAGE with mp2 = operand two to the
// target window, with mp1 = options.tag; branch jumps to operand two, read
// afresh each time (0 keeps recording, 41 runs into the exit); exit ends.
//
// Back-pressure: for a file or standard input a buffer is not filled again
// before the consumer has processed its message. The consumer (the
// sound-processing thread) calls bufferProcessed(i) after each buffer i. A live
// source (a sound card) never waits: it overwrites as a card would.
//
// At the end of the input the last partial buffer is padded with silence and
// delivered; the recorder then waits until the consumer has processed every
// buffer it was sent and calls onEnd on its own thread. onEnd must not wait for
// the thread that closes the recorder (post, do not send).
#pragma once

#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/audio/source.h"
#include "platform/messaging.h"
#include "platform/audio/playlist.h"

namespace platform::audio {

struct RecorderOptions {
    bool realtime = false;        // pace a file or standard input at its sample rate
    AudioSink* monitor = nullptr; // gets a copy of each filled buffer (live or paced input only)
    std::function<void()> onEnd;  // the input has ended and every buffer was processed
    MParam tag = 0;               // mp1 of each message: tells this recording's buffers apart
    // Buffers sent and not yet processed before a file waits. A file read as
    // fast as it is decoded runs only a little ahead (2), so the consumer,
    // which counts its backlog, never looks as if it were falling behind a
    // sound card; the default lets it fill the whole ring.
    std::size_t maxPending = kBuffers;
};

class Recorder {
public:
    // Starts the recording thread at once. The playlist, the source and the
    // poster must outlive the recorder.
    Recorder(PlaylistInstruction (&playlist)[kPlaylistSize], AudioSource& source, Poster& poster, Hwnd target,
             RecorderOptions options = {});
    ~Recorder(); // close()
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The consumer has processed the buffer of message i.
    void bufferProcessed(std::uint32_t i);

    // Ends the recording now: ends every wait and the source's blocked read,
    // then joins the thread. Never waits for the consumer.
    void close();

    // The thread has left the playlist (exit, end of input or close).
    bool finished() const { return finished_; }

private:
    void run();
    bool waitForBuffer(std::uint32_t key);
    bool waitAllProcessed();
    bool pace(std::uint64_t bytes);

    PlaylistInstruction (&playlist_)[kPlaylistSize];
    AudioSource& source_;
    Poster& poster_;
    Hwnd target_;
    RecorderOptions options_;
    bool backPressure_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::bitset<64> pending_; // messages posted and not yet processed, by value
    bool stopping_ = false;
    std::atomic<bool> finished_{false};
    std::chrono::steady_clock::time_point start_;
    std::thread thread_;
};

// The consumer's reply to a recording: the buffer of a message (mp2) is
// processed and may be refilled. mp1 is the tag of the recording it came from.
class BufferReturn {
public:
    virtual ~BufferReturn() = default;
    virtual void bufferProcessed(MParam mp1, MParam mp2) = 0;
};

// The recording of the moment, as the consumer sees it for the whole run:
// replies reach the recorder attached with the same tag; a stale reply of an
// earlier recording, or one after the end, is dropped.
class RecorderSlot : public BufferReturn {
public:
    // Attaches the recorder that `start` makes; a reply that arrives while
    // it starts waits until it is attached.
    void attach(MParam tag, const std::function<Recorder*()>& start);
    void detach();
    void bufferProcessed(MParam mp1, MParam mp2) override;

private:
    std::mutex mutex_;
    Recorder* recorder_ = nullptr;
    MParam tag_ = 0;
};

} // namespace platform::audio
