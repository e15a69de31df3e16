#include "platform/audio/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include "platform/audio/streamsource.h"

namespace platform::audio {

namespace {

struct InputState {
    std::mutex mutex;
    InputConfig config;
    std::unique_ptr<AudioSource> source;
    std::string error; // why the input could not be opened; kept so it is tried once
    bool tried = false;
    int cancel[2] = {-1, -1}; // written to end an open waiting for its first bytes
    bool opening = false;
};

InputState& state()
{
    static InputState s;
    return s;
}

// Opens the input without holding the lock: the wait for the first bytes of
// an idle pipe must not stop anyone asking about the input meanwhile.
AudioSource* open(InputState& s, std::unique_lock<std::mutex>& lock)
{
    if (s.config.kind == InputKind::SoundCard || s.tried)
        return s.source.get();
    if (s.cancel[0] < 0 && ::pipe2(s.cancel, O_CLOEXEC | O_NONBLOCK) != 0)
        s.cancel[0] = s.cancel[1] = -1;
    const InputConfig config = s.config;
    const int cancelFd = s.cancel[0];
    s.opening = true;
    lock.unlock();
    std::string error;
    std::unique_ptr<AudioSource> source;
    if (config.raw)
        source =
            openRawInput(config.stdinFd, config.kind == InputKind::File ? config.path : "", config.rawFormat, error);
    else if (config.kind == InputKind::File)
        source = openWavFile(config.path, error, cancelFd);
    else
        source = openStreamInput(config.stdinFd, config.rawFormat, error, "standard input", cancelFd);
    lock.lock();
    s.opening = false;
    char drain[16];
    while (cancelFd >= 0 && ::read(cancelFd, drain, sizeof drain) > 0) {
    }
    if (!source && error == kOpenCancelled) {
        s.error = error; // not tried: a later open waits again
        return nullptr;
    }
    s.tried = true;
    s.source = std::move(source);
    s.error = error;
    return s.source.get();
}

} // namespace

void setInput(const InputConfig& config)
{
    InputState& s = state();
    std::lock_guard lock(s.mutex);
    s.config = config;
    s.source.reset();
    s.error.clear();
    s.tried = false;
}

const InputConfig& inputConfig()
{
    return state().config;
}

std::optional<AudioFormat> inputFormat(std::string* error)
{
    InputState& s = state();
    std::unique_lock lock(s.mutex);
    if (AudioSource* source = open(s, lock))
        return source->format();
    if (error)
        *error = s.error;
    return std::nullopt;
}

AudioSource* inputSource(std::string& error)
{
    InputState& s = state();
    std::unique_lock lock(s.mutex);
    AudioSource* source = open(s, lock);
    if (!source)
        error = s.config.kind == InputKind::SoundCard ? "the input is the sound card" : s.error;
    return source;
}

bool mayWaitForBytes(const InputConfig& config)
{
    if (config.kind == InputKind::SoundCard)
        return false;
    struct stat st {};
    const bool found =
        config.kind == InputKind::File ? ::stat(config.path.c_str(), &st) == 0 : ::fstat(config.stdinFd, &st) == 0;
    return found && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode));
}

bool inputOpened()
{
    InputState& s = state();
    std::lock_guard lock(s.mutex);
    return s.config.kind == InputKind::SoundCard || s.tried;
}

void cancelInputOpen()
{
    InputState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.opening && s.cancel[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(s.cancel[1], &b, 1);
    }
}

} // namespace platform::audio
