// Which received pictures are worth saving.
#include <gtest/gtest.h>

#include "picture/content.h"

namespace {

TEST(PictureContent, BlankOrTooShortPicturesHaveNone)
{
    const struct {
        const char* what;
        int rows;
        int bits;
        int grey;  // the picture's fill
        bool dark; // one pixel set to another grey
        bool content;
    } cases[] = {
        {"three white rows after a cut-off transmission", 3, 1, 0, false, false},
        {"a white page", 200, 8, 0, false, false},
        {"an all-black page", 200, 4, 15, false, false},
        {"one dark pixel", 200, 1, 0, true, true},
        {"too short to be a chart", kMinContentRows - 1, 8, 0, true, false},
        {"the shortest chart", kMinContentRows, 8, 0, true, true},
    };
    for (const auto& c : cases) {
        platform::Bitmap bm(300, 2 * c.rows + 1, c.bits);
        bm.fill(c.grey);
        if (c.dark)
            bm.setPixel(150, c.rows, c.grey == 0 ? 1 : 0);
        EXPECT_EQ(PictureHasContent(bm, PointL{0, 1}, PointL{299, c.rows}), c.content) << c.what;
    }
}

} // namespace
