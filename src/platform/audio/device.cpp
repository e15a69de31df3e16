#include "platform/audio/device.h"

#include <alsa/asoundlib.h>

#include "platform/audio/alsa.h"

namespace platform::audio {

namespace {

class AlsaDevice : public AudioDevice {
public:
    explicit AlsaDevice(std::string name) : name_(std::move(name)) {}
    ~AlsaDevice() override { close(); }

    int open() override
    {
        close();
        quietAlsaLog();
        int rc = snd_pcm_open(&pcm_, captureDeviceName(name_).c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
        if (rc < 0) {
            pcm_ = nullptr;
            return -rc;
        }
        return 0;
    }

    int probe(const AudioFormat& f) override
    {
        if (!pcm_)
            return EBADF;
        snd_pcm_hw_params_t* hw;
        snd_pcm_hw_params_alloca(&hw);
        int rc = snd_pcm_hw_params_any(pcm_, hw);
        if (rc >= 0)
            rc = snd_pcm_hw_params_test_format(pcm_, hw,
                                               f.bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8);
        if (rc >= 0)
            rc = snd_pcm_hw_params_set_format(pcm_, hw,
                                              f.bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8);
        if (rc >= 0)
            rc = snd_pcm_hw_params_test_channels(pcm_, hw, 1);
        if (rc >= 0)
            rc = snd_pcm_hw_params_set_channels(pcm_, hw, 1);
        if (rc >= 0)
            rc = snd_pcm_hw_params_test_rate(pcm_, hw, f.sampleRate, 0);
        return rc < 0 ? -rc : 0;
    }

    void close() override
    {
        if (pcm_)
            snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

private:
    std::string name_;
    snd_pcm_t* pcm_ = nullptr;
};

} // namespace

std::unique_ptr<AudioDevice> makeAlsaDevice(const std::string& name)
{
    return std::make_unique<AlsaDevice>(name);
}

} // namespace platform::audio
