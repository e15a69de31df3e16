// Windows and messages without a display.
//
// Every window (a Qt picture window on the main thread, or an object window on
// a worker thread) registers a Target and receives a handle. post() is
// thread-safe and queues to the target's own thread, keeping the order of the
// messages posted to one target; send() runs the target's procedure at once on
// the caller's thread. A message posted to a handle that is gone is dropped.
#pragma once

#include "platform/types.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// Whatever can receive messages.
class Target {
public:
    virtual ~Target() = default;
    virtual void post(const Message& m) = 0;
    virtual MResult send(const Message& m) = 0;
};

// The posting interface handed to code that must not know about windows
// (the demodulator, the recorder): the program posts for real, tests record.
class Poster {
public:
    virtual ~Poster() = default;
    virtual bool post(Hwnd hwnd, std::uint32_t msg, MParam mp1 = 0, MParam mp2 = 0) = 0;
};

// The process-wide poster over the window registry.
Poster& windowPoster();

Hwnd registerWindow(std::shared_ptr<Target> target);
void unregisterWindow(Hwnd hwnd);
bool post(Hwnd hwnd, std::uint32_t msg, MParam mp1 = 0, MParam mp2 = 0);
MResult send(Hwnd hwnd, std::uint32_t msg, MParam mp1 = 0, MParam mp2 = 0);
bool isWindow(Hwnd hwnd);

// Window word 0: the record a window procedure works on.
void setWindowPtr(Hwnd hwnd, void* p);
void* windowPtr(Hwnd hwnd);

// A thread-safe FIFO of messages with blocking get and a peek for one kind.
class MessageQueue {
public:
    void put(const Message& m);
    Message get();                                // blocks
    bool takeIf(std::uint32_t msg, Message& out); // takes the head if it is msg
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Message> queue_;
};

// An object window: an invisible window with its own thread and queue.
// The procedure runs on that thread; WM_CREATE is its first message and
// WM_QUIT ends the loop. A custom loop may be given to drain the queue in its
// own way (the sound-processing thread does).
struct SharedQueue {
    MessageQueue q;
};

using WindowProc = std::function<MResult(Hwnd, std::uint32_t, MParam, MParam)>;

enum class ThreadPriority { Idle, Normal, TimeCritical };

class ObjectWindow {
public:
    using Loop = std::function<void(ObjectWindow&)>;

    ObjectWindow(WindowProc proc, ThreadPriority priority, Loop loop = {});
    ~ObjectWindow(); // joins the thread
    ObjectWindow(const ObjectWindow&) = delete;
    ObjectWindow& operator=(const ObjectWindow&) = delete;

    Hwnd hwnd() const { return hwnd_; }
    MessageQueue& queue() { return queue_->q; }
    MResult dispatch(const Message& m) { return proc_(hwnd_, m.msg, m.mp1, m.mp2); }
    void join();
    bool joinable() const { return thread_.joinable(); }

    // The default loop: get and dispatch until WM_QUIT.
    static void defaultLoop(ObjectWindow& w);

private:
    struct QueueTarget;
    WindowProc proc_;
    std::shared_ptr<SharedQueue> queue_;
    Hwnd hwnd_ = 0;
    std::thread thread_;
};

void setCurrentThreadPriority(ThreadPriority priority);

} // namespace platform
