// Start and stop tone detection: period ranges, window thresholds, the state
// moves and their messages.
#include "demod_fixture.h"

namespace {

using namespace demodtest;
using platform::makeLong;

struct ToneTest : DemodFixture {
    // A half-cycle that completes a white-to-black transition after n samples.
    void TransitionAfter(std::int32_t n)
    {
        x->cBorW = 1; // white, white, white, black: the next black makes 0011
        x->intSignalCnt = n;
        HalfCycleAtFreq(75.0);
        ASSERT_EQ(x->cBorW, 3);
        EXPECT_EQ(x->intSignalCnt, 0);
    }
    std::vector<std::int16_t> Alternation(double hz, double seconds)
    {
        ToneWriter t(s->usSamprate);
        t.alternation(hz, seconds);
        return t.out;
    }
};

TEST_F(ToneTest, PeriodRangesAt22050)
{
    // Stop periods count for 44 < n < 55, start periods for 63 < n < 88.
    const struct {
        std::int32_t n;
        int stop, start;
    } rows[] = {{44, 0, 0}, {45, 1, 0}, {54, 1, 0}, {55, 0, 0}, // intStopMax counts for neither
                {60, 0, 0}, {63, 0, 0},                         // intStartMin counts for neither
                {64, 0, 1}, {87, 0, 1}, {88, 0, 0}};
    for (const auto& r : rows) {
        x->intStopCnt = x->intStartCnt = 0;
        TransitionAfter(r.n);
        EXPECT_EQ(x->intStopCnt, r.stop) << r.n;
        EXPECT_EQ(x->intStartCnt, r.start) << r.n;
    }
}

TEST_F(ToneTest, WindowThresholds)
{
    // usStartNum 22 and usStopNum 33 at 120 lines per minute.
    const struct {
        DemodState state;
        std::int32_t count;
        std::int32_t sampleCnt;
        DemodState next;
    } rows[] = {
        {kStartSearch, 22, 5513, kStartSearch},    // exactly usStartNum is not enough
        {kStartSearch, 23, 5513, kStartToneHeard}, // one more is
        {kStartSearch, 23, 5512, kStartSearch},    // the window is not full yet
        {kPictureStopWatch, 33, 5513, kPictureStopWatch},
        {kPictureStopWatch, 34, 5513, kStartSearchEntry},
        {kPicture, 34, 5513, kPicture}, // Start now: the stop tone is not watched
    };
    for (const auto& r : rows) {
        Setup({});
        poster.posted.clear();
        w->rcnt = 1500;
        x->flag = r.state;
        x->intStartCnt = x->intStopCnt = r.count;
        x->intSampleCnt = r.sampleCnt;
        SampleFreq(w.get(), poster);
        EXPECT_EQ(x->flag, r.next) << r.state << " " << r.count;
        const bool ended = r.next == kStartSearchEntry;
        EXPECT_EQ(poster.count(platform::WM_COMMAND), ended ? 1u : 0u);
        EXPECT_EQ(poster.count(WM_NEXT_PICTURE), r.next == kStartToneHeard ? 1u : 0u);
        EXPECT_EQ(w->fStartSig.load(), r.next == kStartToneHeard ? 1u : 0u);
        if (r.state != kPicture && r.sampleCnt > 5512) {
            EXPECT_EQ(x->intSampleCnt, 0); // the window restarts
        }
        EXPECT_EQ(w->ccnt, ended || r.state == kStartSearch ? 0 : 1) << "the pixel is written unless the picture ended";
    }
}

TEST_F(ToneTest, StopToneWithPendingAlignmentEndsFirst)
{
    x->flag = kPictureStopWatch;
    w->fPicyUnfolding = 1;
    w->ccnt = 100;
    w->rcnt = 1500;
    w->usRealign = 300;
    x->intStopCnt = 34;
    x->intSampleCnt = 5513;
    SampleFreq(w.get(), poster);
    const std::vector<Posted> expected = {
        {kMain, platform::WM_COMMAND, CMD_PICTURE_END, 0},
        {kMain, WM_REALIGN_ROWS, makeLong(1500, 100), 300},
    };
    EXPECT_EQ(poster.posted, expected);
    EXPECT_EQ(w->usRealign.load(), 0);
    EXPECT_EQ(w->fPicyUnfolding.load(), 0u);
    EXPECT_EQ(x->flag, kStartSearchEntry);
    EXPECT_EQ(x->intStartCnt, 0);
}

TEST_F(ToneTest, StartToneIsRecognisedAndStateTenWritesNothing)
{
    x->flag = kStartSearchEntry;
    Feed(Alternation(300.0, 1.0));
    ASSERT_EQ(poster.count(WM_NEXT_PICTURE), 1u);
    EXPECT_EQ(poster.posted.front(), (Posted{kMain, WM_NEXT_PICTURE, 0, 0}));
    EXPECT_EQ(x->flag, kStartToneHeard);

    // Until the window sets 3 nothing is measured or written, whatever comes.
    const std::vector<std::uint8_t> before(bitmap->data(), bitmap->data() + bitmap->sizeBytes());
    ToneWriter t(22050.0);
    for (int line = 0; line < 20; ++line) {
        t.samples(2300.0, 600);
        t.samples(1500.0, 11025 - 600);
    }
    t.alternation(450.0, 2.0);
    Feed(t.out);
    EXPECT_EQ(poster.posted.size(), 1u);
    EXPECT_EQ(x->flag, kStartToneHeard);
    EXPECT_EQ(w->ccnt, 0);
    EXPECT_EQ(w->rcnt, 2000);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bitmap->data()));
}

TEST_F(ToneTest, SynthesisedTonesAtTheirRates)
{
    const struct {
        unsigned rate, lpm;
        DemodState state;
        double hz;
        std::uint32_t expected; // message, 0 for none
    } rows[] = {
        {22050, 120, kStartSearchEntry, 300.0, WM_NEXT_PICTURE},
        {11025, 120, kStartSearchEntry, 300.0, WM_NEXT_PICTURE},
        {44100, 60, kStartSearchEntry, 300.0, WM_NEXT_PICTURE},
        {11025, 120, kStartSearchEntry, 450.0, 0}, // a stop tone does not start
        {22050, 120, kPictureEntry, 450.0, platform::WM_COMMAND},
        {11025, 90, kPictureEntry, 450.0, platform::WM_COMMAND},
        {22050, 120, kPictureEntry, 300.0, 0},
        {22050, 120, kPicture, 450.0, 0}, // Start now: ignored
    };
    for (const auto& r : rows) {
        Setup({.rate = r.rate, .lpm = r.lpm});
        w->rcnt = 1500;
        x->flag = r.state;
        Feed(Alternation(r.hz, 2.5));
        const std::size_t n = poster.posted.size();
        if (r.expected == 0) {
            EXPECT_EQ(n, 0u) << r.rate << " " << r.hz << " state " << r.state;
        } else {
            ASSERT_EQ(n, 1u) << r.rate << " " << r.hz << " state " << r.state << " first " << poster.posted[0].msg
                             << " second " << (n > 1 ? poster.posted[1].msg : 0);
            EXPECT_EQ(poster.posted[0].msg, r.expected);
        }
    }
}

} // namespace
