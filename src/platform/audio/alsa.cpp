#include "platform/audio/alsa.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>
#include <vector>

#include "platform/audio/playlist.h"

namespace platform::audio {

namespace {

std::mutex inputErrorMutex;
std::string inputErrorText;

snd_pcm_format_t alsaFormat(const AudioFormat& f)
{
    return f.bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
}

// Hardware settings for a mono stream. A period holds whole recorder buffers,
// as many as come in about half a second (at most 3, so that the sound
// thread never reads a period's burst of messages as falling behind): each
// wake-up of the device, or of a sound server's client, costs the same
// however much it brings. The buffer holds at least a second against overruns.
int configure(snd_pcm_t* pcm, const AudioFormat& f, snd_pcm_uframes_t& period)
{
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = f.sampleRate;
    const auto buffersPerPeriod = std::clamp<snd_pcm_uframes_t>(bytesPerSecond(f) / (2u * kBufferBytes), 1, 3);
    snd_pcm_uframes_t periodFrames = buffersPerPeriod * kBufferBytes / (f.bitsPerSample / 8u);
    snd_pcm_uframes_t bufferFrames = std::max<snd_pcm_uframes_t>(4 * periodFrames, f.sampleRate);
    int dir = 0;
    int rc;
    if ((rc = snd_pcm_hw_params_any(pcm, hw)) < 0 ||
        (rc = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (rc = snd_pcm_hw_params_set_format(pcm, hw, alsaFormat(f))) < 0 ||
        (rc = snd_pcm_hw_params_set_channels(pcm, hw, 1)) < 0 ||
        (rc = snd_pcm_hw_params_set_rate_resample(pcm, hw, 1)) < 0 ||
        (rc = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir)) < 0 ||
        (rc = snd_pcm_hw_params_set_period_size_near(pcm, hw, &periodFrames, &dir)) < 0 ||
        (rc = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &bufferFrames)) < 0 ||
        (rc = snd_pcm_hw_params(pcm, hw)) < 0)
        return rc;
    // A card that cannot take the rate must not record at another one under
    // the requested label: every picture would come out slanted.
    unsigned obtained = 0;
    snd_pcm_format_t format = SND_PCM_FORMAT_UNKNOWN;
    snd_pcm_hw_params_get_rate(hw, &obtained, &dir);
    snd_pcm_hw_params_get_format(hw, &format);
    const std::string mismatch = formatMismatch(f, obtained, format == alsaFormat(f));
    if (!mismatch.empty()) {
        setInputErrorText(mismatch);
        return -kInputErrorCode;
    }
    snd_pcm_hw_params_get_period_size(hw, &period, &dir);
    return 0;
}

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void quietAlsaLog()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(ignoreAlsaMessage); });
}

std::string captureDeviceName(const std::string& device)
{
    if (device.rfind("hw:", 0) == 0)
        return "plug" + device;
    return device;
}

std::string formatMismatch(const AudioFormat& requested, unsigned obtainedRate, bool formatObtained)
{
    if (!formatObtained)
        return "The sound card cannot record " + std::to_string(requested.bitsPerSample) + "-bit samples";
    if (obtainedRate != requested.sampleRate)
        return "The sound card records at " + std::to_string(obtainedRate) + " samples per second, not " +
               std::to_string(requested.sampleRate);
    return {};
}

std::string audioErrorText(int code)
{
    if (code == kInputErrorCode) {
        std::lock_guard lock(inputErrorMutex);
        return inputErrorText;
    }
    if (code <= 0)
        return {};
    const char* text = snd_strerror(-code);
    if (!text || std::strncmp(text, "Unknown error", 13) == 0)
        return {};
    return text;
}

void setInputErrorText(const std::string& text)
{
    std::lock_guard lock(inputErrorMutex);
    inputErrorText = text;
}

struct AlsaCapture::Impl {
    snd_pcm_t* pcm = nullptr;
    snd_pcm_uframes_t period = 1024;
    int wake[2] = {-1, -1};
    std::vector<pollfd> fds;

    ~Impl()
    {
        if (pcm)
            snd_pcm_close(pcm);
        for (int w : wake)
            if (w >= 0)
                ::close(w);
    }
};

AlsaCapture::AlsaCapture(std::unique_ptr<Impl> impl, const AudioFormat& format)
    : impl_(std::move(impl)), format_(format)
{
}

AlsaCapture::~AlsaCapture() = default;

std::unique_ptr<AlsaCapture> AlsaCapture::open(const std::string& device, const AudioFormat& format, int& code)
{
    quietAlsaLog();
    auto impl = std::make_unique<Impl>();
    // Non-blocking, so a busy device fails at once instead of hanging the open.
    int rc = snd_pcm_open(&impl->pcm, captureDeviceName(device).c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (rc < 0) {
        impl->pcm = nullptr;
        code = -rc;
        return nullptr;
    }
    if ((rc = configure(impl->pcm, format, impl->period)) < 0 || (rc = snd_pcm_start(impl->pcm)) < 0) {
        code = -rc;
        return nullptr;
    }
    if (::pipe2(impl->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        code = errno;
        return nullptr;
    }
    const int count = snd_pcm_poll_descriptors_count(impl->pcm);
    impl->fds.resize(static_cast<std::size_t>(std::max(count, 0)) + 1);
    snd_pcm_poll_descriptors(impl->pcm, impl->fds.data(), static_cast<unsigned>(count));
    impl->fds.back() = {impl->wake[0], POLLIN, 0};
    return std::unique_ptr<AlsaCapture>(new AlsaCapture(std::move(impl), format));
}

void AlsaCapture::interrupt()
{
    char b = 1;
    [[maybe_unused]] ssize_t r = ::write(impl_->wake[1], &b, 1);
}

std::size_t AlsaCapture::read(std::uint8_t* dst, std::size_t n)
{
    const std::size_t frameBytes = format_.bitsPerSample / 8u;
    std::size_t got = 0;
    while (got + frameBytes <= n && errorCode_ == 0) {
        // Never ask for more than a period: a larger read may deliver nothing.
        const auto frames =
            static_cast<snd_pcm_uframes_t>(std::min<std::size_t>((n - got) / frameBytes, impl_->period));
        snd_pcm_sframes_t r = snd_pcm_readi(impl_->pcm, dst + got, frames);
        if (r > 0) {
            got += static_cast<std::size_t>(r) * frameBytes;
            continue;
        }
        if (r == -EAGAIN || r == 0) {
            const auto count = static_cast<unsigned>(impl_->fds.size() - 1);
            snd_pcm_poll_descriptors(impl_->pcm, impl_->fds.data(), count); // events may change with state
            if (::poll(impl_->fds.data(), impl_->fds.size(), -1) < 0 && errno != EINTR) {
                errorCode_ = errno;
                break;
            }
            if (impl_->fds.back().revents & POLLIN) {
                char drain[16];
                while (::read(impl_->wake[0], drain, sizeof drain) > 0) {
                }
                break; // interrupted
            }
            continue;
        }
        // An overrun or a suspend: start again; the lost samples stay lost.
        if (snd_pcm_recover(impl_->pcm, static_cast<int>(r), 1) == 0 && snd_pcm_start(impl_->pcm) >= 0)
            continue;
        errorCode_ = static_cast<int>(-r);
    }
    return got;
}

bool AlsaCapture::selectInput(unsigned connectorType)
{
    snd_pcm_info_t* info;
    snd_pcm_info_alloca(&info);
    if (snd_pcm_info(impl_->pcm, info) < 0)
        return false;
    const int card = snd_pcm_info_get_card(info);
    if (card < 0)
        return false; // not a card (a plug-in or a file): nothing to choose
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return false;
    const std::string name = "hw:" + std::to_string(card);
    bool done = false;
    if (snd_mixer_attach(mixer, name.c_str()) == 0 && snd_mixer_selem_register(mixer, nullptr, nullptr) == 0 &&
        snd_mixer_load(mixer) == 0) {
        const char* want = connectorType == kConnectorLineIn ? "line" : "mic";
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e && !done; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_enum_capture(e))
                continue;
            const int items = snd_mixer_selem_get_enum_items(e);
            for (int i = 0; i < items && !done; ++i) {
                char item[64] = {};
                if (snd_mixer_selem_get_enum_item_name(e, static_cast<unsigned>(i), sizeof item - 1, item) < 0)
                    continue;
                std::string lower(item);
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                if (lower.find(want) != std::string::npos)
                    done = snd_mixer_selem_set_enum_item(e, SND_MIXER_SCHN_MONO, static_cast<unsigned>(i)) == 0;
            }
        }
    }
    snd_mixer_close(mixer);
    return done;
}

} // namespace platform::audio
