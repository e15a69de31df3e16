#include "platform/audio/playback.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/audio/alsa.h"
#include "platform/audio/streamsource.h"

namespace platform::audio {

namespace {

std::mutex deviceMutex;
std::string deviceName = "default";

snd_pcm_format_t alsaFormat(const AudioFormat& f)
{
    return f.bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
}

// Opens the playback device without waiting for a busy one; 0 or a code.
int openPlayback(snd_pcm_t*& pcm, const AudioFormat& f, unsigned latencyUs, bool blocking)
{
    quietAlsaLog();
    int rc = snd_pcm_open(&pcm, playbackDevice().c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc < 0) {
        pcm = nullptr;
        return -rc;
    }
    if ((rc = snd_pcm_set_params(pcm, alsaFormat(f), SND_PCM_ACCESS_RW_INTERLEAVED, 1, f.sampleRate, 1, latencyUs)) <
            0 ||
        (blocking && (rc = snd_pcm_nonblock(pcm, 0)) < 0)) {
        snd_pcm_close(pcm);
        pcm = nullptr;
        return -rc;
    }
    return 0;
}

struct Sound {
    AudioFormat format;
    std::vector<std::uint8_t> bytes;
    snd_pcm_t* pcm = nullptr; // opened already by the caller, or opened to play
};

// One thread plays the sounds one after another.
class Player {
public:
    ~Player()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void play(Sound s)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(s));
            if (!thread_.joinable()) {
                try {
                    thread_ = std::thread([this] { run(); });
                } catch (const std::system_error& e) {
                    // No thread to play on: the sound is dropped, said once, and the rest goes on.
                    queue_.clear();
                    static bool told = false;
                    if (!told) {
                        told = true;
                        std::fprintf(stderr,
                                     "korvanel: A sound could not be played: no thread could be started "
                                     "for it (%s); the program goes on without\n",
                                     e.what());
                    }
                }
            }
        }
        changed_.notify_all();
    }

    void waitIdle()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return quit_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            Sound s = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            playNow(s);
            lock.lock();
            busy_ = false;
            changed_.notify_all();
        }
    }

    static void playNow(const Sound& s)
    {
        snd_pcm_t* pcm = s.pcm;
        if (!pcm && openPlayback(pcm, s.format, 200000, true) != 0)
            return; // no device: silent
        const std::size_t frameBytes = s.format.bitsPerSample / 8u;
        std::size_t frames = s.bytes.size() / frameBytes, done = 0;
        while (done < frames) {
            snd_pcm_sframes_t r = snd_pcm_writei(pcm, s.bytes.data() + done * frameBytes, frames - done);
            if (r < 0 && snd_pcm_recover(pcm, static_cast<int>(r), 1) < 0)
                break;
            if (r > 0)
                done += static_cast<std::size_t>(r);
        }
        snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Sound> queue_;
    bool busy_ = false;
    bool quit_ = false;
    std::thread thread_;
};

Player& player()
{
    static Player p;
    return p;
}

} // namespace

void setPlaybackDevice(const std::string& name)
{
    std::lock_guard lock(deviceMutex);
    deviceName = name;
}

std::string playbackDevice()
{
    std::lock_guard lock(deviceMutex);
    return deviceName;
}

void beep(int hz, int ms)
{
    if (hz <= 0 || ms <= 0)
        return;
    // 16-bit at 22050 samples per second, a quarter of full scale, with 5 ms
    // ramps at both ends so the tone starts and stops without a click.
    Sound s{{22050, 16}, {}};
    const int n = static_cast<int>(static_cast<long long>(s.format.sampleRate) * ms / 1000);
    const int ramp = static_cast<int>(s.format.sampleRate) / 200;
    s.bytes.resize(static_cast<std::size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        double gain = std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(n - 1 - i) / ramp});
        double v = 8192.0 * gain * std::sin(2.0 * M_PI * hz * i / s.format.sampleRate);
        auto sample = static_cast<std::int16_t>(std::lround(v));
        s.bytes[2 * i] = static_cast<std::uint8_t>(sample & 0xFF);
        s.bytes[2 * i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
    }
    player().play(std::move(s));
}

PlayOutcome playWavFile(const std::string& path, std::string* why)
{
    std::string error;
    auto source = openWavFile(path, error);
    if (!source) {
        if (why)
            *why = error;
        return PlayOutcome::FileUnusable;
    }
    Sound s{source->format(), {}};
    // Opened here, so that a missing device is known to the caller.
    if (const int code = openPlayback(s.pcm, s.format, 200000, true); code != 0) {
        if (why) {
            const std::string reason = audioErrorText(code);
            *why = "the playback device \"" + playbackDevice() + "\" cannot be opened" +
                   (reason.empty() ? std::string() : " (" + reason + ")");
        }
        return PlayOutcome::NoDevice;
    }
    std::uint8_t chunk[8192];
    while (!source->ended()) {
        std::size_t n = source->read(chunk, sizeof chunk);
        s.bytes.insert(s.bytes.end(), chunk, chunk + n);
    }
    player().play(std::move(s));
    return PlayOutcome::Playing;
}

void waitPlaybackIdle()
{
    player().waitIdle();
}

PlaybackMonitor::~PlaybackMonitor()
{
    disable();
}

int PlaybackMonitor::enable(const AudioFormat& format)
{
    std::lock_guard lock(mutex_);
    if (pcm_ && format_.sampleRate == format.sampleRate && format_.bitsPerSample == format.bitsPerSample)
        return 0;
    if (pcm_)
        snd_pcm_close(pcm_);
    format_ = format;
    pending_.clear();
    // Two seconds of room, started once a second is there: the half-second
    // writes below always fit, and the device never runs dry between them.
    if (const int code = openPlayback(pcm_, format, 2000000, false); code != 0)
        return code;
    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm_, sw) == 0 &&
        snd_pcm_sw_params_set_start_threshold(pcm_, sw, format.sampleRate) == 0)
        snd_pcm_sw_params(pcm_, sw);
    return 0;
}

void PlaybackMonitor::disable()
{
    std::lock_guard lock(mutex_);
    if (pcm_) {
        flushLocked();
        snd_pcm_close(pcm_);
    }
    pcm_ = nullptr;
    pending_.clear();
}

bool PlaybackMonitor::enabled() const
{
    std::lock_guard lock(mutex_);
    return pcm_ != nullptr;
}

void PlaybackMonitor::write(const std::uint8_t* data, std::size_t n, const AudioFormat& format)
{
    std::lock_guard lock(mutex_);
    if (!pcm_ || format.bitsPerSample != format_.bitsPerSample || format.sampleRate != format_.sampleRate)
        return;
    // Written half a second at a time: a sound server answers every write
    // with a burst of timing queries, so few writes cost far less than many.
    pending_.insert(pending_.end(), data, data + n);
    if (pending_.size() >= bytesPerSecond(format_) / 2)
        flushLocked();
}

void PlaybackMonitor::flushLocked()
{
    const std::size_t frameBytes = format_.bitsPerSample / 8u;
    const auto frames = static_cast<snd_pcm_uframes_t>(pending_.size() / frameBytes);
    if (frames == 0)
        return;
    snd_pcm_sframes_t r = snd_pcm_writei(pcm_, pending_.data(), frames);
    if (r == -EPIPE || r == -ESTRPIPE) {
        if (snd_pcm_recover(pcm_, static_cast<int>(r), 1) == 0)
            snd_pcm_writei(pcm_, pending_.data(), frames);
    }
    pending_.clear();
}

} // namespace platform::audio
