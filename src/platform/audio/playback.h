// Sound out through ALSA playback: the beeps, the sample sound, and the
// monitor that lets the user hear the input.
//
// Where there is no playback device the beeps and the monitor are silent: no
// error, no wait. The sample sound says why it cannot play.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/source.h"

struct _snd_pcm;

namespace platform::audio {

// The ALSA playback device, "default" unless set.
void setPlaybackDevice(const std::string& name);
std::string playbackDevice();

// A sine tone, played on a player thread; returns at once.
void beep(int hz, int ms);

// A WAV file of mono 8 or 16-bit PCM ("CRICKET.WAV"), played the same way.
// When it cannot be read as one, or the playback device cannot be opened for
// it, nothing plays and why says which file or device and for what reason.
enum class PlayOutcome { Playing, FileUnusable, NoDevice };
PlayOutcome playWavFile(const std::string& path, std::string* why = nullptr);

// Waits until every sound asked for so far has been played (or dropped).
void waitPlaybackIdle();

// Plays what the recorder captures while enabled, half a second at a time.
// Writes never wait: what the device cannot take is dropped.
class PlaybackMonitor : public AudioSink {
public:
    ~PlaybackMonitor() override;
    // Opens the playback device for the format; 0 or the error code.
    int enable(const AudioFormat& format);
    void disable();
    bool enabled() const;
    void write(const std::uint8_t* data, std::size_t n, const AudioFormat& format) override;

private:
    void flushLocked();

    mutable std::mutex mutex_;
    _snd_pcm* pcm_ = nullptr;
    AudioFormat format_;
    std::vector<std::uint8_t> pending_; // received since the last write
};

} // namespace platform::audio
