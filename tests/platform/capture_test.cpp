#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <future>
#include <map>

#include "alsa_test_util.h"
#include "audio_test_util.h"
#include "platform/audio/alsa.h"
#include "platform/audio/input.h"
#include "platform/audio/playback.h"
#include "platform/audio/wavfile.h"
#include "run/capture.h"
#include "reception/playlist.h"
#include "records/messages.h"

namespace {

using namespace platform;
using namespace platform::audio;

// Before main: ALSA reads its configuration at the first call.
const bool configured = [] {
    alsatest::useTestAlsaConfig();
    return true;
}();
using alsatest::Program;

constexpr MParam kCaptionAdapter = 1, kCaptionAmplifier = 5;

InputConfig soundCard(const std::string& device)
{
    InputConfig c;
    c.device = device;
    return c;
}

TEST(Capture, SetPlayBuildsThePlaylistThenAsksForNewAndTheSpectrum)
{
    for (std::uint32_t spectrum : {0u, 1u}) {
        Program p;
        p.settings.fInfo_Init = spectrum;
        SetPlay(&p.win);
        EXPECT_EQ(p.fax->aplayList[kBranchInstruction].ulOperandTwo.load(), kBranchEnd);
        auto m = p.main->messages();
        ASSERT_EQ(m.size(), 1u + spectrum);
        EXPECT_EQ(m[0].msg, WM_COMMAND);
        EXPECT_EQ(m[0].mp1, CMD_NEW);
        if (spectrum) {
            EXPECT_EQ(m[1].mp1, CMD_SPECTRUM);
        }
    }
}

// The sound card through the real ALSA code, with the monitor playing into a
// file: one pass of the ring, and the monitor heard exactly what was recorded.
TEST(Capture, RecordsFromTheCardAndMonitorsIt)
{
    Program p;
    p.settings.fMonitor = 1;
    const std::string raw = ::testing::TempDir() + "korvanel_card.raw";
    const std::string heard = ::testing::TempDir() + "korvanel_heard.raw";
    const auto bytes = audiotest::patternBytes(kBuffers * kBufferBytes + 100);
    alsatest::writeBytes(raw, bytes);
    setInput(soundCard(alsatest::faxinDevice(raw)));
    setPlaybackDevice("file:FILE=" + heard + ",FORMAT=raw");

    SetPlay(&p.win); // branch 41: the recording ends after buffer 19
    // The card is opened on the recording thread: the caller (the window)
    // keeps its own priority.
    const int niceBefore = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    StartRecordingThread(&p.win);
    p.process->waitCount(kBuffers);
    EXPECT_NE(p.fax->usWaveDeviceId.load(), 0);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), niceBefore);
    StopRecording();
    EXPECT_EQ(p.fax->usWaveDeviceId.load(), 0);

    auto m = p.process->messages();
    ASSERT_EQ(m.size(), static_cast<std::size_t>(kBuffers));
    for (int i = 0; i < kBuffers; ++i) {
        EXPECT_EQ(m[i].msg, MM_MCIPLAYLISTMESSAGE);
        EXPECT_EQ(m[i].mp2, static_cast<MParam>(i));
    }
    EXPECT_EQ(0, std::memcmp(p.fax->achDataBuffer, bytes.data(), kBuffers * kBufferBytes));
    const auto played = alsatest::readBytes(heard);
    ASSERT_EQ(played.size(), static_cast<std::size_t>(kBuffers * kBufferBytes));
    EXPECT_TRUE(std::equal(played.begin(), played.end(), bytes.begin()));
    EXPECT_EQ(p.main->messages().size(), 1u); // only SetPlay's New: no error
    setPlaybackDevice("default");
}

struct FailCase {
    const char* name;
    InputConfig input;
    int code; // 0: any device code
};
void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.name;
}

class CaptureFails : public ::testing::TestWithParam<FailCase> {};

// Stop first, then the error report with the adapter caption and a code
// that has a text; no device stays open.
TEST_P(CaptureFails, PostsStopThenTheAdapterError)
{
    Program p;
    setInput(GetParam().input);
    RecordTheWave(&p.win);
    EXPECT_EQ(p.fax->usWaveDeviceId.load(), 0);
    auto m = p.main->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].msg, WM_COMMAND);
    EXPECT_EQ(m[0].mp1, CMD_STOP);
    EXPECT_EQ(m[1].msg, WM_SHOW_ERROR);
    EXPECT_EQ(m[1].mp1, kCaptionAdapter);
    EXPECT_EQ(high16(m[1].mp2), 0x40);
    if (GetParam().code) {
        EXPECT_EQ(low16(m[1].mp2), GetParam().code);
    }
    EXPECT_FALSE(audioErrorText(low16(m[1].mp2)).empty());
    EXPECT_TRUE(p.process->messages().empty());
}

InputConfig fileInput(const std::string& path)
{
    InputConfig c;
    c.kind = InputKind::File;
    c.path = path;
    return c;
}

INSTANTIATE_TEST_SUITE_P(Inputs, CaptureFails,
                         ::testing::Values(FailCase{"noCard", soundCard("korvanel_no_such_device"), 0},
                                           FailCase{"missingFile", fileInput("/nonexistent/fax.wav"), kInputErrorCode}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file runs through the same playlist with back-pressure, and its end is
// reported once the last buffer has been processed.
TEST(Capture, FileInputEndsAfterItsLastBufferWasProcessed)
{
    Program p;
    const auto samples = audiotest::patternBytes(45 * kBufferBytes + 7);
    const std::string path = ::testing::TempDir() + "korvanel_capture_in.wav";
    ASSERT_TRUE(writeWavFile(path, samples.data(), samples.size(), AudioFormat{22050, 16}));
    setInput(fileInput(path));
    ASSERT_EQ(inputFormat()->bitsPerSample, 16);

    std::vector<std::uint8_t> received;
    p.process->onPost = [&](const Message& m) { // the sound thread, processing at once
        received.insert(received.end(), px->achDataBuffer[m.mp2], px->achDataBuffer[m.mp2] + kBufferBytes);
        RecordingBufferReturn().bufferProcessed(m.mp1, m.mp2);
    };
    std::promise<void> ended;
    SetEndOfInputHandler([&] { ended.set_value(); });
    SetPlay(&p.win);
    SetPlaylistLoop(*px, kBranchLoop);
    RecordTheWave(&p.win);
    ended.get_future().wait();
    StopRecording();
    SetEndOfInputHandler({});

    ASSERT_EQ(received.size(), 46u * kBufferBytes);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), received.begin()));
}

TEST(Capture, MonitorThatCannotPlayIsReportedAndTheRecordingGoesOn)
{
    Program p;
    p.settings.fMonitor = 1;
    const std::string raw = ::testing::TempDir() + "korvanel_card2.raw";
    alsatest::writeBytes(raw, audiotest::patternBytes(kBuffers * kBufferBytes));
    setInput(soundCard(alsatest::faxinDevice(raw)));
    setPlaybackDevice("korvanel_no_such_device");

    SetMonitor(true, &p.win); // asked for between recordings: a box
    SetPlay(&p.win);
    // At a recording's start it is said once a run, on standard error: no box.
    ::testing::internal::CaptureStderr();
    RecordTheWave(&p.win);
    p.process->waitCount(kBuffers);
    StopRecording();
    const std::string said = ::testing::internal::GetCapturedStderr();
    setPlaybackDevice("default");

    auto m = p.main->messages(); // error, New
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].msg, WM_SHOW_ERROR);
    EXPECT_EQ(m[0].mp1, kCaptionAmplifier);
    EXPECT_NE(said.find("Unable to open amplifier: the playback device \"korvanel_no_such_device\" cannot be opened"),
              std::string::npos)
        << said;
    EXPECT_EQ(p.process->messages().size(), static_cast<std::size_t>(kBuffers));
}

// A device whose answers the test chooses.
class FakeDevice : public AudioDevice {
public:
    int openCode = 0;
    std::map<std::pair<unsigned, unsigned>, int> refused; // (bits, rate) -> code
    int open() override { return openCode; }
    int probe(const AudioFormat& f) override
    {
        auto it = refused.find({f.bitsPerSample, f.sampleRate});
        return it == refused.end() ? 0 : it->second;
    }
    void close() override {}
};

struct ProbeCase {
    const char* name;
    int openCode;
    std::map<std::pair<unsigned, unsigned>, int> refused;
    bool result;
    bool g11025, g16, g22050, g44100;
    std::vector<int> errorCodes; // reported, in order
    const char* said = "";       // the text of a report in the program's words
};
void PrintTo(const ProbeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Probe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(Probe, SetsTheFourFlagsAndReportsOnlyTheFirstFailure)
{
    const ProbeCase& c = GetParam();
    Program p;
    setInput(soundCard("default"));
    fGlob11025 = fGlob16Bit = fGlob22050 = fGlob44100 = false;
    FakeDevice device;
    device.openCode = c.openCode;
    device.refused = c.refused;
    EXPECT_EQ(CheckAudioCapability(&p.win, device), c.result);
    EXPECT_EQ(fGlob11025, c.g11025);
    EXPECT_EQ(fGlob16Bit, c.g16);
    EXPECT_EQ(fGlob22050, c.g22050);
    EXPECT_EQ(fGlob44100, c.g44100);
    auto m = p.main->messages();
    ASSERT_EQ(m.size(), c.errorCodes.size());
    for (std::size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].msg, WM_SHOW_ERROR);
        EXPECT_EQ(m[i].mp1, kCaptionAdapter);
        EXPECT_EQ(m[i].mp2, makeLong(static_cast<std::uint16_t>(c.errorCodes[i]), 0x40));
    }
    if (*c.said) {
        EXPECT_EQ(audioErrorText(kInputErrorCode), c.said);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, Probe,
    ::testing::Values(ProbeCase{"noCard", ENOENT, {}, false, true, true, true, true, {ENOENT}},
                      ProbeCase{"all", 0, {}, true, true, true, true, true, {}},
                      ProbeCase{"no8bit11025",
                                0,
                                {{{8, 11025}, EINVAL}},
                                false,
                                false,
                                true,
                                true,
                                true,
                                {kInputErrorCode},
                                "The sound card \"default\" cannot record 8-bit mono sound at 11025 samples per "
                                "second (Invalid argument)"},
                      ProbeCase{"only11025",
                                0,
                                {{{16, 11025}, EINVAL}, {{8, 22050}, EINVAL}, {{8, 44100}, EINVAL}},
                                true,
                                true,
                                false,
                                false,
                                false,
                                {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Probe, WithoutASoundCardOneMessageAndAllFlagsStayTrue)
{
    Program p;
    setInput(soundCard("default")); // there is no card on this machine
    EXPECT_FALSE(CheckAudioCapability(&p.win));
    EXPECT_TRUE(fGlob11025 && fGlob16Bit && fGlob22050 && fGlob44100);
    auto m = p.main->messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].mp1, kCaptionAdapter);

    Program q; // a file as the input: nothing to probe, nothing to say
    setInput(fileInput("/nonexistent/fax.wav"));
    EXPECT_TRUE(CheckAudioCapability(&q.win));
    EXPECT_TRUE(q.main->messages().empty());
}

} // namespace
