// Helpers for the audio tests: a poster that queues what the recorder posts,
// an in-memory source, and sample bytes that never repeat with the buffer size.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/audio/source.h"
#include "platform/messaging.h"

namespace audiotest {

struct Posted {
    platform::Hwnd hwnd;
    std::uint32_t msg;
    platform::MParam mp1, mp2;
};

class QueuePoster : public platform::Poster {
public:
    bool post(platform::Hwnd hwnd, std::uint32_t msg, platform::MParam mp1, platform::MParam mp2) override
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({hwnd, msg, mp1, mp2});
            mostQueued_ = std::max(mostQueued_, queue_.size());
        }
        ready_.notify_all();
        return true;
    }
    // Waits for the next message.
    Posted next()
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty(); });
        Posted p = queue_.front();
        queue_.pop_front();
        return p;
    }
    // Waits until n messages are queued.
    void waitQueued(std::size_t n)
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return queue_.size() >= n; });
    }
    // The longest the queue has been.
    std::size_t mostQueued()
    {
        std::lock_guard lock(mutex_);
        return mostQueued_;
    }
    std::vector<Posted> drain()
    {
        std::lock_guard lock(mutex_);
        std::vector<Posted> all(queue_.begin(), queue_.end());
        queue_.clear();
        return all;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Posted> queue_;
    std::size_t mostQueued_ = 0;
};

// Bytes from a small generator: no period of 4096, so an overwritten buffer shows.
inline std::vector<std::uint8_t> patternBytes(std::size_t n, std::uint32_t seed = 12345)
{
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return v;
}

// A file-like source over memory; endless repeats the bytes forever.
class MemorySource : public platform::audio::AudioSource {
public:
    MemorySource(std::vector<std::uint8_t> bytes, platform::audio::AudioFormat format, bool endless = false)
        : bytes_(std::move(bytes)), format_(format), endless_(endless)
    {
    }
    platform::audio::AudioFormat format() const override { return format_; }
    bool live() const override { return false; }
    bool ended() const override { return !endless_ && pos_ >= bytes_.size(); }
    void interrupt() override {}
    std::size_t read(std::uint8_t* dst, std::size_t n) override
    {
        std::size_t got = 0;
        while (got < n && !ended()) {
            if (pos_ >= bytes_.size())
                pos_ = 0;
            std::size_t k = std::min(n - got, bytes_.size() - pos_);
            std::memcpy(dst + got, bytes_.data() + pos_, k);
            pos_ += k;
            got += k;
        }
        return got;
    }

private:
    std::vector<std::uint8_t> bytes_;
    platform::audio::AudioFormat format_;
    bool endless_;
    std::size_t pos_ = 0;
};

} // namespace audiotest
