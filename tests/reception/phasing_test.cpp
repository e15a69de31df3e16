// The phasing search: segment lengths, the histograms and their ties, and
// the start of the picture with its name and centre correction.
#include <cstdlib>

#include "demod_fixture.h"

namespace {

using namespace demodtest;
using platform::makeLong;

// Half-cycle decisions as bits, with the newest in bit 0 and 1 for black. The value 7 means the
// last three were black with an older white one, and 0 means no black at all.
constexpr std::uint8_t kThreeWhite = 0, kThreeBlack = 7;

struct PhasingTest : DemodFixture {
    // Forces state, decision history and tally, then runs a single state-machine step without
    // feeding samples, so these three never carry over from an earlier step.
    void Step(DemodState state, std::uint8_t borw, std::int32_t tally)
    {
        x->flag = state;
        x->cBorW = borw;
        x->intTally = tally;
        SampleFreq(w.get(), poster);
    }
};

// At 22050 samples per second and 120 lines per minute a line is 11025 samples, and its half,
// 5512.5, is cut to 5512. The rows test both sides of each limit: white must exceed 200 samples,
// and black must exceed usHalfline to count as the long segment before the line start.
TEST_F(PhasingTest, SegmentLengths)
{
    // usHalfline is 5512 at 22050 samples per second and 120 lines per minute.
    const struct {
        DemodState state;
        std::uint8_t borw;
        std::int32_t tally;
        DemodState next;
        bool cleared;
    } rows[] = {
        {kPhasingWaitWhite, kThreeBlack, 0, kPhasingWaitWhite, false},
        {kPhasingWaitWhite, kThreeWhite, 0, kPhasingWhite, true},
        {kPhasingWhite, kThreeBlack, 200, kPhasingWaitWhite, false}, // 200 samples of white are too few
        {kPhasingWhite, kThreeBlack, 201, kPhasingBlack, true},
        {kPhasingBlack, kThreeWhite, 5512, kPhasingWhite, true}, // black of exactly usHalfline
        {kPhasingBlack, kThreeWhite, 5513, kPhasingWaitLineStart, false},
        {kPhasingWaitLineStart, kThreeWhite, 0, kPhasingWaitLineStart, false},
    };
    for (const auto& r : rows) {
        // A nonzero fill lets the check of bin 100 tell a cleared histogram from an untouched one.
        std::fill(std::begin(x->aintTrackPulse), std::end(x->aintTrackPulse), 3);
        Step(r.state, r.borw, r.tally);
        EXPECT_EQ(x->flag, r.next) << "state " << r.state << " tally " << r.tally;
        EXPECT_EQ(x->aintTrackPulse[100], r.cleared ? 0 : 3) << "state " << r.state << " tally " << r.tally;
        if (r.cleared) {
            EXPECT_EQ(x->intTally, 0);
        }
    }
}

TEST_F(PhasingTest, HistogramTiesAndEmptyHistograms)
{
    // The tallies 201 and 5513 are the shortest that end a white or black segment successfully,
    // which is when the histogram is evaluated. Bin 90 with count 2 shows that the count decides
    // first and the bin's position only settles a tie.
    const struct {
        DemodState state;
        std::uint8_t borw;
        std::int32_t tally;
        std::vector<std::pair<int, int>> bins; // bin, count
        std::int16_t white, black;             // expected, starting from 50 and 60
    } rows[] = {
        {kPhasingWhite, kThreeBlack, 201, {{100, 4}, {110, 4}, {90, 2}}, 100, 60}, // white: the lower bin wins a tie
        {kPhasingBlack, kThreeWhite, 5513, {{70, 4}, {80, 4}, {90, 2}}, 50, 80},   // black: the higher bin wins
        {kPhasingWhite, kThreeBlack, 201, {}, 50, 60},                             // empty: unchanged
        {kPhasingBlack, kThreeWhite, 5513, {}, 50, 60},
    };
    for (const auto& r : rows) {
        std::fill(std::begin(x->aintTrackPulse), std::end(x->aintTrackPulse), 0);
        for (auto [bin, count] : r.bins)
            x->aintTrackPulse[bin] = count;
        x->sWhiteFreq = 50;
        x->sBlackFreq = 60;
        Step(r.state, r.borw, r.tally);
        EXPECT_EQ(x->sWhiteFreq, r.white);
        EXPECT_EQ(x->sBlackFreq, r.black);
    }
}

TEST_F(PhasingTest, HistogramTakesOnlyBinsOneTo198)
{
    // Only 1, 115 and 198 are counted, hence the total of 3. White input in kPhasingWhite changes
    // no state, so nothing clears the histogram between the steps.
    const std::int16_t freqs[] = {0, 1, 115, 198, 199, 250, -5};
    for (std::int16_t f : freqs) {
        x->sScaleFreq = f;
        Step(kPhasingWhite, kThreeWhite, 0);
    }
    int total = 0;
    for (int v : x->aintTrackPulse)
        total += v;
    EXPECT_EQ(total, 3);
    EXPECT_EQ(x->aintTrackPulse[198], 1);
}

TEST_F(PhasingTest, PictureStartNamesThePictureAndCorrectsTheCentre)
{
    setenv("TZ", "UTC", 1);
    tzset();
    SetPictureClock([]() -> std::time_t { return 804434610; }); // 1995-06-29 14:03:30 UTC
    // The correction is in seconds: 14:03:30 plus 90 s gives 14:05:00, hence 14-05 in the name.
    s->intTimeDif = 90;
    s->fTrackCentre = 1;
    w->hwndInfo = kInfo;
    // The sum is 189, and integer division makes it 94, so the step is -1, posted as 65535 in the
    // low 16 bits. Unrounded, the difference would be only -0.5.
    x->sWhiteFreq = 115;
    x->sBlackFreq = 74;
    x->cShade = 200;
    Step(kPhasingWaitLineStart, kThreeBlack, 0);
    const std::vector<Posted> expected = {
        {kInfo, WM_CENTRE_STEP, makeLong(65535, 0), 0}, // (74 + 115) / 2 - 95 = -1
        {kMain, WM_SHOW_FILENAME, 0, 0},
        {kMain, WM_PICTURE_START, 0, 0},
    };
    EXPECT_EQ(poster.posted, expected);
    EXPECT_STREQ(w->szFName, "FAX on 1995-06-29 at 14-05.BMP");
    EXPECT_STREQ(w->szLongFName, w->szFName);
    // Straight on through states 7 and 8: the first pixel is column 2 of the top row.
    EXPECT_EQ(x->flag, kPictureStopWatch);
    EXPECT_EQ(w->ccnt, 3);
    EXPECT_EQ(w->rcnt, 2000);
    EXPECT_EQ(x->pszBuffer[2], 200);
}

TEST_F(PhasingTest, NoCentreStepWithoutTrackingOrSpectrumWindow)
{
    const struct {
        std::uint32_t track;
        platform::Hwnd info;
    } rows[] = {{0, kInfo}, {1, 0}};
    for (const auto& r : rows) {
        // There is no Setup between the rows, so messages from the first picture start would
        // otherwise be counted again in the second.
        poster.posted.clear();
        s->fTrackCentre = r.track;
        w->hwndInfo = r.info;
        Step(kPhasingWaitLineStart, kThreeBlack, 0);
        EXPECT_EQ(poster.count(WM_CENTRE_STEP), 0u);
        EXPECT_EQ(poster.count(WM_PICTURE_START), 1u);
    }
}

// With a half line of 40000, a fixed cap of 30000 could never exceed it and the line start would
// never be found. The tally therefore runs on to 40001 there, while 39000 samples are still too
// short and lead back to white.
TEST_F(PhasingTest, TallyCapLetsAVeryLongHalfLineThrough)
{
    // intTally stops at 30000, but never short of exceeding usHalfline.
    const struct {
        std::uint16_t halfline;
        std::int32_t samples, tally;
        DemodState next;
    } rows[] = {{5512, 35000, 30000, kPhasingWaitLineStart},
                {40000, 45000, 40001, kPhasingWaitLineStart},
                {40000, 39000, 39000, kPhasingWhite}};
    for (const auto& r : rows) {
        Setup({});
        s->usHalfline = r.halfline;
        x->flag = kPhasingBlack;
        x->cBorW = kThreeBlack;
        Feed(std::vector<std::int16_t>(static_cast<std::size_t>(r.samples), 0)); // no extrema: stays black
        EXPECT_EQ(x->intTally, r.tally);
        // Constant input yields no half-cycle to change the decision, so white is set by hand.
        // Step is not used because it would overwrite the tally built up by Feed.
        x->cBorW = kThreeWhite;
        SampleFreq(w.get(), poster);
        EXPECT_EQ(x->flag, r.next) << r.halfline;
    }
}

} // namespace
