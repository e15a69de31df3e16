// Sets a receiver's dial through hamlib's network protocol, as rigctld, Gqrx
// and SDR++ answer it: one command a line ("F 7878100", "M USB 0", "f"), one
// answer a line ("RPRT 0", or the value asked for). The talking happens on a
// thread of its own, so a rig that hangs or is gone never holds up anyone
// asking: tune() returns at once, the latest request wins, and a rig that
// does not answer is reported once and tried again until it does.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace station {

// "HOST:PORT" (also "[::1]:4532"); false with `error` in the user's words.
bool ParseRigAddress(const std::string& text, std::string& host, std::string& port, std::string& error);

class RigClient {
public:
    // Called on the client's thread with each thing worth telling the user.
    using Report = std::function<void(const std::string&)>;

    RigClient(std::string host, std::string port, Report report, int retrySeconds = kRetrySeconds);
    ~RigClient();
    RigClient(const RigClient&) = delete;
    RigClient& operator=(const RigClient&) = delete;

    // Sets the dial to `hz` in upper sideband and reads it back; returns at once.
    void tune(long long hz);

    // The dial as last read back from the rig, 0 before any.
    long long readBackHz() const { return readBack_; }
    // Requests carried out (set and read back); for waiting in tests.
    unsigned tunesDone() const { return done_; }

    // Seconds between tries while the rig does not answer.
    static constexpr int kRetrySeconds = 10;

private:
    void run();
    // One connection: set, mode, read back. Empty on success, else why not.
    std::string attempt(long long hz);

    std::string host_, port_;
    int retrySeconds_;
    Report report_;
    std::mutex mutex_;
    std::condition_variable wake_;
    long long wanted_ = 0; // 0: nothing to do
    bool stop_ = false;
    int wakePipe_[2] = {-1, -1}; // ends a wait on the rig when stopping
    std::atomic<long long> readBack_{0};
    std::atomic<unsigned> done_{0};
    std::thread thread_;
};

} // namespace station
