#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>

#include "audio_test_util.h"
#include "platform/audio/recorder.h"
#include "platform/audio/streamsource.h"
#include "platform/audio/wavfile.h"
#include "reception/playlist.h"

namespace {

using namespace platform;
using namespace platform::audio;
using audiotest::MemorySource;
using audiotest::QueuePoster;

constexpr Hwnd kTarget = 77;

std::unique_ptr<FAXDATA> makeRecord(std::uint32_t branch)
{
    auto x = std::make_unique<FAXDATA>();
    BuildPlaylist(*x);
    SetPlaylistLoop(*x, branch);
    return x;
}

TEST(Recorder, RingRepeatsWhileBranchIsZeroAndEndsAfterMessage19WithBranch41)
{
    auto x = makeRecord(kBranchLoop);
    const std::size_t pass = kBuffers * kBufferBytes;
    const auto bytes = audiotest::patternBytes(4 * pass);
    MemorySource source(bytes, AudioFormat{11025, 8});
    QueuePoster poster;
    Recorder recorder(x->aplayList, source, poster, kTarget);

    // Each pass: the recorder fills the whole ring and then must wait for us.
    for (int p = 0; p < 3; ++p) {
        poster.waitQueued(kBuffers);
        if (p == 2)
            SetPlaylistLoop(*x, kBranchEnd); // read when it next reaches instruction 40
        auto msgs = poster.drain();
        ASSERT_EQ(msgs.size(), static_cast<std::size_t>(kBuffers)) << "pass " << p;
        for (int i = 0; i < kBuffers; ++i) {
            EXPECT_EQ(msgs[i].hwnd, kTarget);
            EXPECT_EQ(msgs[i].msg, MM_MCIPLAYLISTMESSAGE);
            ASSERT_EQ(msgs[i].mp2, static_cast<MParam>(i));
            EXPECT_EQ(0, std::memcmp(x->achDataBuffer[i], bytes.data() + p * pass + i * kBufferBytes, kBufferBytes))
                << "pass " << p << " buffer " << i;
            recorder.bufferProcessed(i);
        }
    }
    poster.waitQueued(kBuffers); // the third pass ran out into the exit
    auto last = poster.drain();
    ASSERT_EQ(last.size(), static_cast<std::size_t>(kBuffers));
    EXPECT_EQ(last.back().mp2, 19u);
    recorder.close();
    EXPECT_TRUE(recorder.finished());
    EXPECT_TRUE(poster.drain().empty());
}

struct EndCase {
    const char* name;
    AudioFormat format;
    std::size_t bytes;
    bool slowConsumer; // takes no buffer until maxPending are waiting
    std::size_t maxPending = kBuffers;
};
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecorderEnd : public ::testing::TestWithParam<EndCase> {};

// A file through the real WAV source: every byte arrives once, in order, the
// last buffer padded with silence, and the end is reported after the last
// buffer was processed.
TEST_P(RecorderEnd, DeliversEveryByteOnceThenPadsAndEnds)
{
    const EndCase c = GetParam();
    const auto samples = audiotest::patternBytes(c.bytes);
    const std::string path = ::testing::TempDir() + "korvanel_rec_" + c.name + ".wav";
    ASSERT_TRUE(writeWavFile(path, samples.data(), samples.size(), c.format));
    std::string error;
    std::unique_ptr<AudioSource> source;
    int fds[2] = {-1, -1};
    if (c.bytes == 0) {
        // An empty file is refused when opened; a stream may end at once.
        const auto wav = encodeWav(nullptr, 0, c.format);
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::write(fds[1], wav.data(), wav.size()), static_cast<ssize_t>(wav.size()));
        ::close(fds[1]);
        source = openStreamInput(fds[0], c.format, error);
    } else {
        source = openWavFile(path, error);
    }
    ASSERT_TRUE(source) << error;

    auto x = makeRecord(kBranchLoop);
    QueuePoster poster;
    std::promise<void> ended;
    std::vector<std::uint8_t> received;
    std::unique_ptr<Recorder> recorder;
    std::promise<Recorder*> made; // the recorder may post before its pointer is stored
    std::thread consumer([&, future = made.get_future()]() mutable {
        Recorder* r = future.get();
        if (c.slowConsumer)
            poster.waitQueued(c.maxPending);
        int expected = 0;
        for (;;) {
            auto m = poster.next();
            if (m.msg != MM_MCIPLAYLISTMESSAGE)
                return; // the test's own end marker
            EXPECT_EQ(m.mp2, static_cast<MParam>(expected));
            expected = (expected + 1) % kBuffers;
            received.insert(received.end(), x->achDataBuffer[m.mp2], x->achDataBuffer[m.mp2] + kBufferBytes);
            r->bufferProcessed(static_cast<std::uint32_t>(m.mp2));
        }
    });
    RecorderOptions options;
    options.maxPending = c.maxPending;
    options.onEnd = [&] {
        ended.set_value();
        poster.post(0, WM_NULL, 0, 0);
    };
    recorder = std::make_unique<Recorder>(x->aplayList, *source, poster, kTarget, options);
    made.set_value(recorder.get());
    ended.get_future().wait();
    consumer.join();
    recorder->close();

    const std::size_t buffers = (c.bytes + kBufferBytes - 1) / kBufferBytes;
    ASSERT_EQ(received.size(), buffers * kBufferBytes);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), received.begin()));
    EXPECT_LE(poster.mostQueued(), c.maxPending + 1); // + the test's own end marker
    const std::uint8_t silence = c.format.bitsPerSample == 8 ? 0x80 : 0x00;
    for (std::size_t k = c.bytes; k < received.size(); ++k)
        ASSERT_EQ(received[k], silence) << "padding byte " << k;
    if (fds[0] >= 0)
        ::close(fds[0]);
}

INSTANTIATE_TEST_SUITE_P(Inputs, RecorderEnd,
                         ::testing::Values(EndCase{"slow8", {11025, 8}, 50 * kBufferBytes + 123, true},
                                           EndCase{"twoAhead8", {11025, 8}, 30 * kBufferBytes + 5, true, 2},
                                           EndCase{"partial16", {22050, 16}, 3 * kBufferBytes + 2, false},
                                           EndCase{"whole8", {11025, 8}, 2 * kBufferBytes, false},
                                           EndCase{"empty16", {44100, 16}, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing never waits for the consumer, the input or the pacing clock.
TEST(Recorder, CloseReturnsWhateverTheRecorderIsWaitingFor)
{
    auto x = makeRecord(kBranchLoop);

    { // a consumer that takes no more buffers
        MemorySource source(audiotest::patternBytes(1000), AudioFormat{11025, 8}, true);
        QueuePoster poster;
        Recorder recorder(x->aplayList, source, poster, kTarget);
        poster.waitQueued(kBuffers);
        recorder.close();
        EXPECT_TRUE(recorder.finished());
        EXPECT_EQ(poster.drain().size(), static_cast<std::size_t>(kBuffers));
    }
    { // standard input that stays open and silent
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::write(fds[1], "abcdefgh", 8), 8); // raw: a few samples, then nothing
        std::string error;
        auto source = openStreamInput(fds[0], AudioFormat{11025, 8}, error);
        ASSERT_TRUE(source) << error;
        QueuePoster poster;
        bool endCalled = false;
        RecorderOptions options;
        options.onEnd = [&] { endCalled = true; };
        Recorder recorder(x->aplayList, *source, poster, kTarget, options);
        recorder.close();
        EXPECT_TRUE(recorder.finished());
        EXPECT_FALSE(endCalled);
        EXPECT_TRUE(poster.drain().empty());
        ::close(fds[1]);
        ::close(fds[0]);
    }
    { // paced at the slowest rate: the first buffer is due in a second
        struct Signalling : MemorySource {
            using MemorySource::MemorySource;
            std::promise<void> firstRead;
            bool signalled = false;
            std::size_t read(std::uint8_t* dst, std::size_t n) override
            {
                std::size_t got = MemorySource::read(dst, n);
                if (!std::exchange(signalled, true))
                    firstRead.set_value();
                return got;
            }
        } source(audiotest::patternBytes(1000), AudioFormat{kMinSampleRate, 8}, true);
        QueuePoster poster;
        RecorderOptions options;
        options.realtime = true;
        Recorder recorder(x->aplayList, source, poster, kTarget, options);
        source.firstRead.get_future().wait(); // now it waits for the clock
        recorder.close();
        EXPECT_TRUE(recorder.finished());
    }
}

} // namespace
