#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

#include "alsa_test_util.h"
#include "audio_test_util.h"
#include "platform/audio/alsa.h"
#include "platform/audio/device.h"
#include "platform/audio/playback.h"
#include "platform/audio/recorder.h"
#include "platform/audio/wavfile.h"
#include "reception/playlist.h"

namespace {

using namespace platform;
using namespace platform::audio;

// Before main: ALSA reads its configuration at the first call.
const bool configured = [] {
    alsatest::useTestAlsaConfig();
    return true;
}();

TEST(AlsaErrors, TextsAreTheDevicesOwnAndEmptyWhenUnknown)
{
    EXPECT_EQ(audioErrorText(ENOENT), "No such file or directory");
    EXPECT_FALSE(audioErrorText(EBUSY).empty());
    EXPECT_TRUE(audioErrorText(0).empty());
    EXPECT_TRUE(audioErrorText(0xEEEE).empty());
    setInputErrorText("fax.wav: The recording is truncated");
    EXPECT_EQ(audioErrorText(kInputErrorCode), "fax.wav: The recording is truncated");
}

TEST(AlsaCapture, RecordsOnlyAtTheRateAndWidthAsked)
{
    EXPECT_EQ(captureDeviceName("hw:1"), "plughw:1");
    EXPECT_EQ(captureDeviceName("hw:CARD=USB,DEV=0"), "plughw:CARD=USB,DEV=0");
    EXPECT_EQ(captureDeviceName("default"), "default");
    EXPECT_EQ(captureDeviceName("plughw:1"), "plughw:1");

    const struct {
        AudioFormat asked;
        unsigned rate;
        bool format;
        const char* text;
    } rows[] = {
        {{22050, 16}, 22050, true, ""},
        {{22050, 16}, 48000, true, "The sound card records at 48000 samples per second, not 22050"},
        {{44100, 8}, 44100, false, "The sound card cannot record 8-bit samples"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(formatMismatch(r.asked, r.rate, r.format), r.text);
}

TEST(AlsaCapture, MissingDeviceGivesItsErrorCode)
{
    int code = 0;
    EXPECT_EQ(AlsaCapture::open("korvanel_no_such_device", AudioFormat{11025, 8}, code), nullptr);
    EXPECT_GT(code, 0);
    EXPECT_FALSE(audioErrorText(code).empty());
}

// The real capture code reads a recording through ALSA's file device; twenty
// buffers arrive byte for byte in each width and rate.
TEST(AlsaCapture, RecordsTheRingFromADeviceByteForByte)
{
    for (AudioFormat f : {AudioFormat{11025, 8}, AudioFormat{22050, 16}, AudioFormat{44100, 16}}) {
        SCOPED_TRACE(std::to_string(f.sampleRate) + "/" + std::to_string(f.bitsPerSample));
        const std::string raw = ::testing::TempDir() + "korvanel_capture.raw";
        const auto bytes = audiotest::patternBytes(kBuffers * kBufferBytes + 5000, f.sampleRate);
        alsatest::writeBytes(raw, bytes);
        int code = 0;
        auto card = AlsaCapture::open(alsatest::faxinDevice(raw), f, code);
        ASSERT_NE(card, nullptr) << audioErrorText(code);
        EXPECT_TRUE(card->live());
        EXPECT_FALSE(card->selectInput(kConnectorLineIn)); // a file has no input switch

        auto x = std::make_unique<FAXDATA>();
        BuildPlaylist(*x); // branch 41: one pass through the ring
        audiotest::QueuePoster poster;
        Recorder recorder(x->aplayList, *card, poster, 5);
        poster.waitQueued(kBuffers);
        recorder.close();
        EXPECT_EQ(poster.drain().size(), static_cast<std::size_t>(kBuffers));
        for (int i = 0; i < kBuffers; ++i)
            ASSERT_EQ(0, std::memcmp(x->achDataBuffer[i], bytes.data() + i * kBufferBytes, kBufferBytes)) << i;
        EXPECT_FALSE(card->ended());
    }
}

TEST(AlsaDevice, FileDeviceAcceptsEveryProbedFormat)
{
    auto device = makeAlsaDevice(alsatest::faxinDevice("/dev/null"));
    ASSERT_EQ(device->open(), 0);
    for (AudioFormat f : {AudioFormat{11025, 8}, AudioFormat{11025, 16}, AudioFormat{22050, 8}, AudioFormat{44100, 8}})
        EXPECT_EQ(device->probe(f), 0);
    device->close();
    EXPECT_GT(makeAlsaDevice("korvanel_no_such_device")->open(), 0);
}

// Counts sign changes of 16-bit little-endian samples.
int signChanges(const std::vector<std::uint8_t>& raw)
{
    int changes = 0;
    bool negative = false;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        auto s = static_cast<std::int16_t>(raw[i] | (raw[i + 1] << 8));
        if (s != 0 && (s < 0) != negative) {
            negative = s < 0;
            ++changes;
        }
    }
    return changes;
}

TEST(Playback, BeepAndSampleSoundReachThePlaybackDevice)
{
    const std::string out = ::testing::TempDir() + "korvanel_beep.raw";
    setPlaybackDevice("file:FILE=" + out + ",FORMAT=raw");

    beep(1800, 125);
    waitPlaybackIdle();
    auto raw = alsatest::readBytes(out);
    ASSERT_EQ(raw.size(), 22050u * 125 / 1000 * 2);
    EXPECT_NEAR(signChanges(raw), 2 * 1800 * 125 / 1000, 4); // 1800 Hz for 125 ms

    const auto samples = audiotest::patternBytes(3000);
    const std::string wav = ::testing::TempDir() + "korvanel_cricket.wav";
    ASSERT_TRUE(writeWavFile(wav, samples.data(), samples.size(), AudioFormat{11025, 8}));
    EXPECT_EQ(playWavFile(wav), PlayOutcome::Playing);
    waitPlaybackIdle();
    EXPECT_EQ(alsatest::readBytes(out), samples);

    // No device, or no file: nothing plays, nothing waits, and the sample
    // sound says which device or file.
    setPlaybackDevice("korvanel_no_such_device");
    beep(1000, 50);
    std::string why;
    EXPECT_EQ(playWavFile(wav, &why), PlayOutcome::NoDevice);
    EXPECT_NE(why.find("\"korvanel_no_such_device\" cannot be opened ("), std::string::npos) << why;
    EXPECT_EQ(playWavFile("/nonexistent/CRICKET.WAV", &why), PlayOutcome::FileUnusable);
    EXPECT_EQ(why, "/nonexistent/CRICKET.WAV: No such file or directory");
    waitPlaybackIdle();
    setPlaybackDevice("default");
}

} // namespace
