#include "platform/audio/input.h"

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
};

InputState& state()
{
    static InputState s;
    return s;
}

AudioSource* openLocked(InputState& s)
{
    if (s.config.kind == InputKind::SoundCard)
        return nullptr;
    if (!s.tried) {
        s.tried = true;
        if (s.config.raw)
            s.source = openRawInput(s.config.stdinFd, s.config.kind == InputKind::File ? s.config.path : "",
                                    s.config.rawFormat, s.error);
        else if (s.config.kind == InputKind::File)
            s.source = openWavFile(s.config.path, s.error);
        else
            s.source = openStreamInput(s.config.stdinFd, s.config.rawFormat, s.error);
    }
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
    std::lock_guard lock(s.mutex);
    if (AudioSource* source = openLocked(s))
        return source->format();
    if (error)
        *error = s.error;
    return std::nullopt;
}

AudioSource* inputSource(std::string& error)
{
    InputState& s = state();
    std::lock_guard lock(s.mutex);
    AudioSource* source = openLocked(s);
    if (!source)
        error = s.config.kind == InputKind::SoundCard ? "the input is the sound card" : s.error;
    return source;
}

} // namespace platform::audio
