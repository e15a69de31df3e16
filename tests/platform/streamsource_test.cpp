#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "audio_test_util.h"
#include "platform/audio/input.h"
#include "platform/audio/streamsource.h"
#include "platform/audio/wavfile.h"

namespace {

using namespace platform::audio;

std::vector<std::uint8_t> readAll(AudioSource& s)
{
    std::vector<std::uint8_t> out;
    std::uint8_t buf[1000];
    while (!s.ended()) {
        std::size_t n = s.read(buf, sizeof buf);
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

// Writes bytes into a pipe from another thread (more than a pipe holds) and
// closes it; the read end is returned.
struct PipeFeed {
    int readFd = -1;
    std::thread writer;
    explicit PipeFeed(std::vector<std::uint8_t> bytes)
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        readFd = fds[0];
        writer = std::thread([fd = fds[1], bytes = std::move(bytes)] {
            std::size_t off = 0;
            while (off < bytes.size()) {
                ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
                if (n <= 0)
                    break;
                off += static_cast<std::size_t>(n);
            }
            ::close(fd);
        });
    }
    ~PipeFeed()
    {
        writer.join();
        ::close(readFd);
    }
};

TEST(StreamInput, RawOrWavIsToldByTheFirstBytes)
{
    const auto samples = audiotest::patternBytes(200000);
    const AudioFormat settings{11025, 8};
    { // raw: the settings' format, every byte
        PipeFeed feed(samples);
        std::string error;
        auto s = openStreamInput(feed.readFd, settings, error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->format().sampleRate, 11025u);
        EXPECT_EQ(s->format().bitsPerSample, 8);
        EXPECT_EQ(readAll(*s), samples);
        EXPECT_TRUE(s->error().empty());
    }
    { // WAV: the header's format, the samples without the header
        const AudioFormat wav{44100, 16};
        PipeFeed feed(encodeWav(samples.data(), samples.size(), wav));
        std::string error;
        auto s = openStreamInput(feed.readFd, settings, error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->format().sampleRate, 44100u);
        EXPECT_EQ(s->format().bitsPerSample, 16);
        EXPECT_EQ(readAll(*s), samples);
    }
}

TEST(WavFile, SamplesShorterThanTheHeaderSaysEndCleanly)
{
    const auto samples = audiotest::patternBytes(10000);
    auto image = encodeWav(samples.data(), samples.size(), AudioFormat{22050, 8});
    image.resize(image.size() - 4000);
    const std::string path = ::testing::TempDir() + "korvanel_short.wav";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    std::string error;
    auto s = openWavFile(path, error);
    ASSERT_TRUE(s) << error;
    auto got = readAll(*s);
    ASSERT_EQ(got.size(), 6000u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), samples.begin()));
}

struct BadCase {
    const char* name;
    std::vector<std::uint8_t> (*contents)();
    const char* reason; // part of the message after the file's name
};
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::uint8_t> textFile()
{
    const std::string t = "This is not a recording at all.\n";
    return {t.begin(), t.end()};
}
std::vector<std::uint8_t> stereoWav()
{
    std::uint8_t s[400] = {};
    auto w = encodeWav(s, sizeof s, AudioFormat{11025, 16});
    w[22] = 2; // channels
    return w;
}
std::vector<std::uint8_t> truncatedHeader()
{
    std::uint8_t s[400] = {};
    auto w = encodeWav(s, sizeof s, AudioFormat{11025, 8});
    w.resize(30);
    return w;
}
std::vector<std::uint8_t> hugeRate()
{
    std::uint8_t s[400] = {};
    return encodeWav(s, sizeof s, AudioFormat{96000, 16});
}
std::vector<std::uint8_t> emptyFile()
{
    return {};
}
std::vector<std::uint8_t> headerOnly()
{
    return encodeWav(nullptr, 0, AudioFormat{11025, 8});
}
std::vector<std::uint8_t> headerOnlyNoLength()
{
    auto w = encodeWav(nullptr, 0, AudioFormat{11025, 8});
    w[40] = w[41] = w[42] = w[43] = 0xFF; // a stream's "until the end"
    return w;
}
std::vector<std::uint8_t> tonesAboveHalfTheRate()
{
    std::uint8_t s[400] = {};
    return encodeWav(s, sizeof s, AudioFormat{4000, 8});
}

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, IsRefusedWithTheFileAndTheReason)
{
    const BadCase c = GetParam();
    const std::string path = ::testing::TempDir() + "korvanel_bad_" + c.name + ".wav";
    const auto bytes = c.contents();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string error;
    EXPECT_EQ(openWavFile(path, error), nullptr);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    ::testing::Values(BadCase{"text", textFile, "not a WAV"}, BadCase{"empty", emptyFile, "not a WAV"},
                      BadCase{"stereo", stereoWav, "not mono"}, BadCase{"truncated", truncatedHeader, "truncated"},
                      BadCase{"rate", hugeRate, "96000"}, BadCase{"header_only", headerOnly, "holds no samples"},
                      BadCase{"header_only_stream", headerOnlyNoLength, "holds no samples"},
                      BadCase{"slow_rate", tonesAboveHalfTheRate, "cannot carry the fax tones"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavFile, AFolderIsSaidToBeOne)
{
    std::string error;
    EXPECT_EQ(openWavFile(::testing::TempDir(), error), nullptr);
    EXPECT_NE(error.find("is a folder, not a WAV recording"), std::string::npos) << error;
}

// An idle pipe (a program that has not sent anything yet) keeps the open
// waiting without holding up anyone else; a cancel ends the wait, and a later
// open waits again and gets the stream once it comes.
TEST(Input, AnOpenWaitingForAnIdlePipeCanBeCancelled)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    InputConfig config;
    config.kind = InputKind::Stdin;
    config.stdinFd = fds[0];
    config.rawFormat = AudioFormat{11025, 8};
    setInput(config);
    std::string error;
    std::atomic<bool> finished{false};
    std::thread opener([&] {
        inputSource(error);
        finished = true;
    });
    while (!finished) { // a cancel counts only while the open waits
        cancelInputOpen();
        std::this_thread::yield();
    }
    opener.join();
    EXPECT_FALSE(inputOpened());
    EXPECT_EQ(error, kOpenCancelled);

    const auto samples = audiotest::patternBytes(3000);
    std::thread late([&] {
        ASSERT_EQ(::write(fds[1], samples.data(), samples.size()), static_cast<ssize_t>(samples.size()));
        ::close(fds[1]);
    });
    AudioSource* s = inputSource(error);
    late.join();
    ASSERT_NE(s, nullptr) << error;
    EXPECT_TRUE(inputOpened());
    EXPECT_EQ(readAll(*s), samples);
    setInput(InputConfig{});
    ::close(fds[0]);
}

TEST(WavFile, MissingFileNamesTheFileAndTheSystemReason)
{
    std::string error;
    EXPECT_EQ(openWavFile("/nonexistent/fax.wav", error), nullptr);
    EXPECT_EQ(error, "/nonexistent/fax.wav: No such file or directory");
}

TEST(Input, FormatOfTheConfiguredInputIsItsHeaders)
{
    const auto samples = audiotest::patternBytes(5000);
    const std::string path = ::testing::TempDir() + "korvanel_input.wav";
    ASSERT_TRUE(writeWavFile(path, samples.data(), samples.size(), AudioFormat{44100, 8}));

    InputConfig file;
    file.kind = InputKind::File;
    file.path = path;
    setInput(file);
    auto f = inputFormat();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->sampleRate, 44100u);
    std::string error;
    AudioSource* s = inputSource(error);
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(readAll(*s), samples);

    file.path = ::testing::TempDir() + "korvanel_missing.wav";
    setInput(file);
    EXPECT_FALSE(inputFormat(&error));
    EXPECT_NE(error.find("korvanel_missing.wav: "), std::string::npos);

    setInput(InputConfig{}); // the sound card: the settings decide
    EXPECT_FALSE(inputFormat());
}

} // namespace
