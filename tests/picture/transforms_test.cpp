// Picture transforms at 1, 4 and 8 bits per pixel: pixel placement, picture
// area and view, round trips, and the straightening and alignment against a
// pixel-by-pixel reading of their steps.
#include <gtest/gtest.h>

#include "picture/transforms.h"
#include "picture_fixtures.h"

namespace {

using namespace picture_test;
using platform::makeLong;

std::vector<std::uint8_t> Rows(const platform::Bitmap& bm, int y0, int y1)
{
    return std::vector<std::uint8_t>(bm.row(y0), bm.row(y1) + bm.rowBytes());
}

// Grey counts of the three depths, and a width that ends inside a byte.
constexpr unsigned kGreys[] = {2u, 16u, 64u, 256u};

TEST(Rotate180, MirrorsPixelsAreaAndViewAndTwiceRestores)
{
    for (unsigned n : kGreys) {
        PictureWindow pic(45, 9, n);
        WINDATA& w = pic.w;
        w.aptlSBase = PointL{2, 3};
        w.aptlSMax = PointL{40, 8};
        w.aptlCSize = PointL{20, 4};
        w.aptlSClient = PointL{5, 2};
        const auto before = Rows(*w.hbm, 1, 9);
        platform::Bitmap orig = *w.hbm;

        RotatePicture180(&w);
        for (int y = 1; y <= 9; ++y)
            for (int x = 0; x < 45; ++x)
                ASSERT_EQ(w.hbm->pixel(x, y), orig.pixel(44 - x, 1 + 9 - y)) << n << ": " << x << "," << y;
        EXPECT_EQ(w.aptlSBase.x, 4);
        EXPECT_EQ(w.aptlSBase.y, 2);
        EXPECT_EQ(w.aptlSMax.x, 42);
        EXPECT_EQ(w.aptlSMax.y, 7);
        EXPECT_EQ(w.aptlSClient.x, 45 - 5 - 20);
        EXPECT_EQ(w.aptlSClient.y, 9 + 1 + 1 - 2 - 4);

        RotatePicture180(&w);
        EXPECT_EQ(Rows(*w.hbm, 1, 9), before) << n;
        EXPECT_EQ(w.aptlSBase.x, 2);
        EXPECT_EQ(w.aptlSBase.y, 3);
        EXPECT_EQ(w.aptlSMax.x, 40);
        EXPECT_EQ(w.aptlSMax.y, 8);
        EXPECT_EQ(w.aptlSClient.x, 5);
        EXPECT_EQ(w.aptlSClient.y, 2);
    }
}

TEST(Rotate90, TurnsClockwiseIntoANewBitmapAndFourTurnsRestore)
{
    struct Case {
        int width, height;
        unsigned n;
    };
    // The chart size of the program, and odd sizes that end inside a byte
    // and inside a strip of turned rows.
    for (const Case c : {Case{1728, 1200, 2}, Case{1728, 1200, 16}, Case{1728, 1200, 256}, Case{45, 131, 2},
                         Case{45, 131, 16}, Case{45, 131, 64}}) {
        PictureWindow pic(c.width, c.height, c.n);
        WINDATA& w = pic.w;
        const platform::Bitmap orig = *w.hbm;
        Rotate90Degrees(&w);
        EXPECT_EQ(w.hbm->width(), c.height);
        EXPECT_EQ(w.hbm->height(), 2 * c.width + 1);
        EXPECT_EQ(w.hbm->bitCount(), orig.bitCount());
        EXPECT_EQ(w.usLinepels, c.height);
        EXPECT_EQ(w.usMaxlines, c.width);
        EXPECT_EQ(w.rcnt, 1);
        EXPECT_EQ(w.aptlSBase.x, 0);
        EXPECT_EQ(w.aptlSBase.y, 1);
        EXPECT_EQ(w.aptlSMax.x, c.height - 1);
        EXPECT_EQ(w.aptlSMax.y, c.width);
        // (x, y) moves to (y - 1, W - x): the top-left corner goes to the top-right.
        for (int y = 1; y <= c.height; y += 7)
            for (int x = 0; x < c.width; x += 3)
                ASSERT_EQ(w.hbm->pixel(y - 1, c.width - x), orig.pixel(x, y)) << c.n << ": " << x << "," << y;

        for (int i = 0; i < 3; ++i)
            Rotate90Degrees(&w);
        EXPECT_EQ(w.hbm->width(), c.width);
        EXPECT_EQ(w.hbm->height(), 2 * c.height + 1);
        EXPECT_EQ(Rows(*w.hbm, 1, c.height), Rows(orig, 1, c.height)) << c.width << " " << c.n;
    }
}

TEST(Rotate90, AReceivedPictureFromRowZeroKeepsAllItsRows)
{
    PictureWindow pic(16, 5, 2);
    WINDATA& w = pic.w;
    w.rcnt = 0;
    w.aptlSBase = PointL{0, 0};
    w.hbm->setPixel(3, 0, 1);
    Rotate90Degrees(&w);
    EXPECT_EQ(w.usLinepels, 6);
    EXPECT_EQ(w.hbm->pixel(0, 16 - 3), 1);
    EXPECT_EQ(w.aptlSBase.x, 0);
    EXPECT_EQ(w.aptlSMax.x, 5);
}

TEST(Negative, MapsEveryGreyToItsOppositeAndTwiceRestores)
{
    for (unsigned n : kGreys) {
        PictureWindow pic(45, 6, n);
        WINDATA& w = pic.w;
        w.hbm->setPixel(0, 2, 0);
        w.hbm->setPixel(44, 2, static_cast<int>(n - 1));
        const platform::Bitmap orig = *w.hbm;
        NegatePicture(&w);
        EXPECT_EQ(w.hbm->pixel(0, 2), static_cast<int>(n - 1)) << n;
        EXPECT_EQ(w.hbm->pixel(44, 2), 0) << n;
        for (int y = 1; y <= 6; ++y)
            for (int x = 0; x < 45; ++x)
                ASSERT_EQ(w.hbm->pixel(x, y), static_cast<int>(n - 1) - orig.pixel(x, y)) << n;
        // Row padding stays clear; rows outside the picture are not touched.
        const std::size_t used = (45 * w.hbm->bitCount() + 7) / 8;
        for (std::size_t i = used; i < w.hbm->rowBytes(); ++i)
            EXPECT_EQ(w.hbm->row(3)[i], 0) << n;
        if (w.hbm->bitCount() == 1) {
            EXPECT_EQ(w.hbm->row(3)[used - 1] & 0x07, 0);
        }
        EXPECT_EQ(Rows(*w.hbm, 0, 0), Rows(orig, 0, 0));
        EXPECT_EQ(Rows(*w.hbm, 7, 12), Rows(orig, 7, 12));
        NegatePicture(&w);
        EXPECT_EQ(Rows(*w.hbm, 0, 12), Rows(orig, 0, 12)) << n;
    }
}

// SkewPicture read step by step, one pixel at a time through Bitmap::pixel.
void ReferenceSkew(WINDATA& w, int r0, int s, int e, const std::vector<int>* saved)
{
    platform::Bitmap& bm = *w.hbm;
    const int H = w.usMaxlines, W = bm.width();
    const int m = H - r0 + 1;
    const long long N = static_cast<long long>(W) * m;
    std::vector<int> src;
    for (int y = H; y >= r0; --y)
        for (int x = 0; x < W; ++x)
            src.push_back(saved && y == r0 ? (*saved)[x] : bm.pixel(x, y));
    const long long q = (N - s) / N, d = (N - s) % N;
    long long a = s >= 0 ? d : 0;
    const int lo = s < 0 ? r0 + 1 : std::max(r0 - e, 0);
    std::vector<int> out(static_cast<std::size_t>((H - lo + 1) * W), 0);
    long long i = 0;
    for (long long k = (s < 0 ? e : 0) * W; k < static_cast<long long>(out.size()) && i < N; ++k) {
        out[k] = src[i];
        a += d;
        if (a > N) {
            a -= N;
            i += q + 1;
        } else {
            i += q;
        }
    }
    for (int y = H; y >= lo; --y)
        for (int x = 0; x < W; ++x)
            bm.setPixel(x, y, out[(H - y) * W + x]);
}

TEST(Straighten, ZeroChangesNothingAndMShearsOneDotPerRow)
{
    for (unsigned n : kGreys) {
        PictureWindow pic(45, 20, n);
        WINDATA& w = pic.w;
        const platform::Bitmap orig = *w.hbm;
        SkewPicture(&w, makeLong(1, 0), 0, nullptr);
        EXPECT_EQ(Rows(*w.hbm, 0, 40), Rows(orig, 0, 40)) << n;

        // sAdj = m = 20: the content of the k-th row from the top moves k
        // dots right; the dot pushed out of each row reappears at the start of
        // the next row down, and one dot of each row repeats at its end.
        SkewPicture(&w, makeLong(1, 20), 0, nullptr);
        for (int k = 0; k < 20; ++k) {
            const int y = 20 - k;
            for (int x = k; x < 44; ++x)
                ASSERT_EQ(w.hbm->pixel(x, y), orig.pixel(x - k, y)) << n << " row " << k << " x " << x;
        }
        EXPECT_EQ(w.hbm->pixel(44, 20), orig.pixel(43, 20)) << "repeated at the end of the top row";
        EXPECT_EQ(w.hbm->pixel(0, 19), orig.pixel(44, 20)) << "wrapped to the next row";
        EXPECT_EQ(w.usMaxlines, 20);
        EXPECT_EQ(w.rcnt, 1);
    }
}

TEST(Straighten, FollowsItsStepsForEveryDirectionDepthAndSavedLine)
{
    struct Case {
        int r0, s, e;
        bool saved;
    };
    const Case cases[] = {
        {1, 7, 0, false}, {1, -7, 0, false},   {3, 50, 1, false},    {3, -50, 1, true},    {1, 130, 2, false},
        {5, -1, 0, true}, {1, 899, 19, false}, {2, -899, 19, false}, {1, 30000, 5, false}, // more than the region
                                                                                           // holds: nothing to read
    };
    for (unsigned n : kGreys) {
        for (const Case& c : cases) {
            PictureWindow pic(45, 20, n);
            WINDATA& w = pic.w;
            WINDATA ref;
            platform::Bitmap refBm = *w.hbm;
            ref.hbm = &refBm;
            ref.usMaxlines = w.usMaxlines;
            std::vector<int> savedPixels(45);
            platform::Bitmap line(45, 1, w.hbm->bitCount());
            for (int x = 0; x < 45; ++x) {
                savedPixels[x] = static_cast<int>((x * 3 + 1) % n);
                line.setPixel(x, 0, savedPixels[x]);
            }
            if (45L * (20 - c.r0 + 1) > std::abs(c.s))
                ReferenceSkew(ref, c.r0, c.s, c.e, c.saved ? &savedPixels : nullptr);
            SkewPicture(&w, makeLong(static_cast<std::uint16_t>(c.r0), static_cast<std::uint16_t>(c.s)),
                        makeLong(static_cast<std::uint16_t>(c.e), c.saved ? 1 : 0), line.row(0));
            EXPECT_EQ(Rows(*w.hbm, 0, 40), Rows(refBm, 0, 40))
                << n << " greys, r0 " << c.r0 << " s " << c.s << " e " << c.e;
            ref.hbm = nullptr;
        }
    }
}

TEST(Straighten, ANegativeLineCountInTwosComplementCountsItsSize)
{
    PictureWindow pic(45, 20, 16);
    PictureWindow twin(45, 20, 16);
    SkewPicture(&pic.w, makeLong(1, static_cast<std::uint16_t>(-100)), makeLong(2, 0), nullptr);
    SkewPicture(&twin.w, makeLong(1, static_cast<std::uint16_t>(-100)), makeLong(65534, 0), nullptr);
    EXPECT_EQ(Rows(*pic.w.hbm, 0, 40), Rows(*twin.w.hbm, 0, 40));
}

// ReallignTop read step by step: the working rows, the two copies, the saved
// line and the copy back, one pixel at a time.
void ReferenceRealign(WINDATA& w, int y, int s, int r, const std::vector<int>& saved)
{
    platform::Bitmap& bm = *w.hbm;
    const int H = w.usMaxlines, W = bm.width();
    const int a = w.usFirstdot > s ? 1 : 0;
    for (int row = H + y; row <= 2 * H; ++row)
        for (int x = 0; x < W; ++x)
            bm.setPixel(x, row, 0);
    for (int k = y + 1 + r - a; k <= H; ++k)
        for (int x = s; x < W; ++x)
            bm.setPixel(x - s, k + H - 1 + a, bm.pixel(x, k));
    for (int k = y + r; k <= H - a; ++k)
        for (int x = 0; x <= s + 1; ++x)
            if (W - s + x < W)
                bm.setPixel(W - s + x, k + H + a, bm.pixel(x, k));
    if (r == 1) {
        for (int x = 0; x < W; ++x)
            bm.setPixel(x, H + y, saved[x]);
        for (int x = 0; x <= s + 1; ++x)
            if (W - s + x < W)
                bm.setPixel(W - s + x, H + y + 1, saved[x]);
    }
    for (int row = H + y + r; row <= 2 * H; ++row)
        for (int x = 0; x < W; ++x)
            bm.setPixel(x, row - H, bm.pixel(x, row));
    w.usFirstdot = static_cast<std::uint16_t>((w.usFirstdot + s + 1) % W);
}

TEST(Align, SZeroMovesThePictureDownOneRowAndClearsItsTop)
{
    for (unsigned n : kGreys) {
        PictureWindow pic(45, 12, n);
        WINDATA& w = pic.w;
        const platform::Bitmap orig = *w.hbm;
        ReallignTop(&w, makeLong(1, 0), makeLong(0, 0), nullptr);
        for (int y = 1; y < 12; ++y)
            EXPECT_EQ(Rows(*w.hbm, y, y), Rows(orig, y + 1, y + 1)) << n << " row " << y;
        for (int x = 0; x < 45; ++x)
            ASSERT_EQ(w.hbm->pixel(x, 12), 0) << n;
        EXPECT_EQ(w.usFirstdot, 1);
    }
}

TEST(Align, FollowsItsStepsForEveryColumnDepthAndSavedLine)
{
    struct Case {
        int y, s, r, firstdot;
    };
    const Case cases[] = {
        {1, 10, 0, 0},  {1, 10, 0, 11}, {1, 44, 0, 0}, {3, 1, 0, 5}, {1, 20, 1, 0},
        {2, 20, 1, 30}, {1, 43, 1, 44}, {4, 0, 1, 0},  {1, 0, 0, 1},
    };
    for (unsigned n : kGreys) {
        for (const Case& c : cases) {
            PictureWindow pic(45, 12, n);
            WINDATA& w = pic.w;
            w.rcnt = c.y;
            w.usFirstdot = static_cast<std::uint16_t>(c.firstdot);
            WINDATA ref;
            platform::Bitmap refBm = *w.hbm;
            ref.hbm = &refBm;
            ref.usMaxlines = w.usMaxlines;
            ref.usFirstdot = w.usFirstdot;
            std::vector<int> saved(45);
            platform::Bitmap line(45, 1, w.hbm->bitCount());
            for (int x = 0; x < 45; ++x) {
                saved[x] = static_cast<int>((x * 5 + 2) % n);
                line.setPixel(x, 0, saved[x]);
            }
            ReferenceRealign(ref, c.y, c.s, c.r, saved);
            ReallignTop(&w, makeLong(static_cast<std::uint16_t>(c.y), 0),
                        makeLong(static_cast<std::uint16_t>(c.s), static_cast<std::uint16_t>(c.r)), line.row(0));
            EXPECT_EQ(Rows(*w.hbm, 0, 12), Rows(refBm, 0, 12))
                << n << " greys, y " << c.y << " s " << c.s << " r " << c.r << " first " << c.firstdot;
            EXPECT_EQ(w.usFirstdot, ref.usFirstdot);
            ref.hbm = nullptr;
        }
    }
}

TEST(Align, AFullReceivedPictureKeepsItsTopRowAndAColumnOutsideIsIgnored)
{
    // A received picture that ran to its end starts at row 0; its top row is
    // also the lowest working row and must be read before it is rebuilt.
    PictureWindow pic(45, 12, 16);
    WINDATA& w = pic.w;
    w.rcnt = 0;
    w.usFirstdot = 20; // > s: each row keeps its place
    for (int y = 0; y <= 12; ++y)
        for (int x = 0; x < 45; ++x)
            w.hbm->setPixel(x, y, (x * 7 + y * 3 + 1) % 16);
    const platform::Bitmap orig = *w.hbm;
    ReallignTop(&w, makeLong(0, 0), makeLong(5, 0), nullptr);
    // Each row: its own stream from column 5, then the start of the row below.
    for (int y = 1; y <= 12; ++y) {
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(w.hbm->pixel(x, y), orig.pixel(x + 5, y)) << x << "," << y;
        for (int x = 40; x < 45; ++x)
            ASSERT_EQ(w.hbm->pixel(x, y), orig.pixel(x - 40, y - 1)) << x << "," << y;
    }

    const platform::Bitmap now = *w.hbm;
    for (int s : {45, 400, -1}) {
        ReallignTop(&w, makeLong(0, 0), makeLong(static_cast<std::uint16_t>(s), 0), nullptr);
        EXPECT_EQ(Rows(*w.hbm, 0, 24), Rows(now, 0, 24)) << s;
    }
    EXPECT_EQ(w.usFirstdot, 26);
}

} // namespace
