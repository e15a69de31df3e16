#include "platform/audio/recorder.h"

#include <cstring>

namespace platform::audio {

namespace {
constexpr std::uint32_t kNoKey = 64; // a data instruction without a message after it
}

Recorder::Recorder(PlaylistInstruction (&playlist)[kPlaylistSize], AudioSource& source, Poster& poster, Hwnd target,
                   RecorderOptions options)
    : playlist_(playlist), source_(source), poster_(poster), target_(target), options_(std::move(options)),
      backPressure_(!source.live())
{
    thread_ = std::thread([this] { run(); });
}

Recorder::~Recorder()
{
    close();
}

void Recorder::bufferProcessed(std::uint32_t i)
{
    if (i >= pending_.size())
        return;
    {
        std::lock_guard lock(mutex_);
        pending_.reset(i);
    }
    changed_.notify_all();
}

void Recorder::close()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    source_.interrupt();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool Recorder::waitForBuffer(std::uint32_t key)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return stopping_ || ((key >= pending_.size() || !pending_[key]) && pending_.count() < options_.maxPending);
    });
    return !stopping_;
}

bool Recorder::waitAllProcessed()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || pending_.none(); });
    return !stopping_;
}

// Holds a file back until its bytes would have arrived from a sound card.
bool Recorder::pace(std::uint64_t bytes)
{
    const double perSecond = bytesPerSecond(source_.format());
    auto due = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(static_cast<double>(bytes) / perSecond));
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, due, [&] { return stopping_; });
    return !stopping_;
}

void Recorder::run()
{
    setCurrentThreadPriority(ThreadPriority::TimeCritical);
    start_ = std::chrono::steady_clock::now();
    const AudioFormat format = source_.format();
    auto stopping = [this] {
        std::lock_guard lock(mutex_);
        return stopping_;
    };

    std::uint64_t delivered = 0;
    bool inputEnded = false;
    std::uint32_t pc = 0;
    while (pc < kPlaylistSize && !stopping()) {
        PlaylistInstruction& ins = playlist_[pc];
        switch (ins.ulCommand) {
        case PL_DATA: {
            // The playlist holds the buffer's address as an operand.
            auto* buffer = reinterpret_cast<std::uint8_t*>(ins.ulOperandOne); // NOLINT(performance-no-int-to-ptr)
            const std::size_t size = ins.ulOperandTwo.load();
            std::uint32_t key = kNoKey;
            if (pc + 1 < kPlaylistSize && playlist_[pc + 1].ulCommand == PL_MESSAGE)
                key = playlist_[pc + 1].ulOperandTwo.load();
            if (backPressure_ && !waitForBuffer(key))
                break;
            std::size_t got = 0;
            while (got < size && !source_.ended() && !stopping())
                got += source_.read(buffer + got, size - got);
            if (got < size && !source_.ended())
                break; // closed while reading
            if (got == 0) {
                inputEnded = true; // nothing left for this buffer: end after the last one sent
                pc = kPlaylistSize;
                break;
            }
            std::memset(buffer + got, silenceByte(format), size - got);
            delivered += got;
            if (options_.monitor)
                options_.monitor->write(buffer, size, format);
            if (options_.realtime && !source_.live() && !pace(delivered))
                break;
            inputEnded = source_.ended();
            ++pc;
            break;
        }
        case PL_MESSAGE: {
            const std::uint32_t value = ins.ulOperandTwo.load();
            if (backPressure_ && value < pending_.size()) {
                std::lock_guard lock(mutex_);
                pending_.set(value);
            }
            poster_.post(target_, MM_MCIPLAYLISTMESSAGE, options_.tag, value);
            ++pc;
            if (inputEnded)
                pc = kPlaylistSize;
            break;
        }
        case PL_BRANCH: pc = ins.ulOperandTwo.load(); break;
        default: // exit
            pc = kPlaylistSize;
            break;
        }
    }
    // The input ran out: once the consumer has caught up, tell the program.
    if (inputEnded && !stopping() && (!backPressure_ || waitAllProcessed()) && options_.onEnd)
        options_.onEnd();
    finished_ = true;
}

void RecorderSlot::attach(MParam tag, const std::function<Recorder*()>& start)
{
    std::lock_guard lock(mutex_);
    tag_ = tag;
    recorder_ = start();
}

void RecorderSlot::detach()
{
    std::lock_guard lock(mutex_);
    recorder_ = nullptr;
    tag_ = 0;
}

void RecorderSlot::bufferProcessed(MParam mp1, MParam mp2)
{
    std::lock_guard lock(mutex_);
    if (recorder_ && mp1 == tag_)
        recorder_->bufferProcessed(static_cast<std::uint32_t>(mp2));
}

} // namespace platform::audio
