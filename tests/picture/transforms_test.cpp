// Turning pictures: pixel placement, picture area and view, and the round trips.
#include <gtest/gtest.h>

#include "picture/transforms.h"
#include "picture_fixtures.h"

namespace {

using namespace picture_test;

std::vector<std::uint8_t> Rows(const platform::Bitmap& bm, int y0, int y1)
{
    return std::vector<std::uint8_t>(bm.row(y0), bm.row(y1) + bm.rowBytes());
}

TEST(Rotate180, MirrorsPixelsAreaAndViewAndTwiceRestores)
{
    for (unsigned n : {2u, 16u, 256u}) {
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
        EXPECT_EQ(Rows(*w.hbm, 1, 9), before);
        EXPECT_EQ(w.aptlSBase.x, 2);
        EXPECT_EQ(w.aptlSMax.y, 8);
        EXPECT_EQ(w.aptlSClient.x, 5);
        EXPECT_EQ(w.aptlSClient.y, 2);
    }
}

TEST(Rotate90, TurnsClockwiseIntoANewBitmap)
{
    PictureWindow pic(1728, 1200, 16);
    WINDATA& w = pic.w;
    const platform::Bitmap orig = *w.hbm;
    RotatePicture90(&w);
    EXPECT_EQ(w.hbm->width(), 1200);
    EXPECT_EQ(w.hbm->height(), 3457);
    EXPECT_EQ(w.usLinepels, 1200);
    EXPECT_EQ(w.usMaxlines, 1728);
    EXPECT_EQ(w.rcnt, 1);
    EXPECT_EQ(w.aptlSBase.x, 0);
    EXPECT_EQ(w.aptlSBase.y, 1);
    EXPECT_EQ(w.aptlSMax.x, 1199);
    EXPECT_EQ(w.aptlSMax.y, 1728);
    // (x, y) moves to (y - 1, W - x): the top-left corner goes to the top-right.
    for (auto [x, y] : {std::pair{0, 1200}, {1727, 1}, {5, 7}, {1000, 600}})
        EXPECT_EQ(w.hbm->pixel(y - 1, 1728 - x), orig.pixel(x, y)) << x << "," << y;

    for (int i = 0; i < 3; ++i)
        RotatePicture90(&w);
    EXPECT_EQ(w.hbm->width(), 1728);
    EXPECT_EQ(Rows(*w.hbm, 1, 1200), Rows(orig, 1, 1200));
}

TEST(Rotate90, AReceivedPictureFromRowZeroKeepsAllItsRows)
{
    PictureWindow pic(16, 5, 2);
    WINDATA& w = pic.w;
    w.rcnt = 0;
    w.aptlSBase = PointL{0, 0};
    w.hbm->setPixel(3, 0, 1);
    RotatePicture90(&w);
    EXPECT_EQ(w.usLinepels, 6);
    EXPECT_EQ(w.hbm->pixel(0, 16 - 3), 1);
    EXPECT_EQ(w.aptlSBase.x, 0);
    EXPECT_EQ(w.aptlSMax.x, 5);
}

} // namespace
