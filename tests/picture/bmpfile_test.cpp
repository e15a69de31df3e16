// The file image: layout, round trips at every grey count and compression,
// colour tables, and damaged files refused with the right message.
#include <gtest/gtest.h>

#include <functional>

#include "picture/bmpformat.h"
#include "picture/mh.h"
#include "picture/picturestrings.h"
#include "picture_fixtures.h"

namespace {

using namespace picture_test;

struct RoundTrip {
    unsigned n;
    bool compress;
    std::uint32_t compression; // expected
};

class BmpRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(BmpRoundTrip, AreaReadsBackWithItsLayout)
{
    const auto [n, compress, compression] = GetParam();
    PictureWindow pic(1001, 23, n);
    // An area that starts inside a byte for 1 and 4 bits.
    const PointL base{3, 2}, max{997, 21};
    const auto file = EncodeBmpFile(*pic.w.hbm, base, max, n, compress);
    ASSERT_FALSE(file.empty());

    const int width = max.x - base.x + 1, height = max.y - base.y + 1;
    EXPECT_EQ(Le16(file, 0), 0x4D42);
    EXPECT_EQ(Le32(file, 2), 78u);
    EXPECT_EQ(Le32(file, 10), 78u + 4 * n);
    EXPECT_EQ(Le32(file, 14), 64u);
    EXPECT_EQ(Le32(file, 18), static_cast<std::uint32_t>(width));
    EXPECT_EQ(Le32(file, 22), static_cast<std::uint32_t>(height));
    EXPECT_EQ(Le16(file, 26), 1);
    EXPECT_EQ(Le16(file, 28), BitCountForColours(n));
    EXPECT_EQ(Le32(file, 30), compression);
    EXPECT_EQ(Le32(file, 46), n);
    EXPECT_EQ(file.size(), 78 + 4 * n + Le32(file, 34));
    for (unsigned i = 0; i < n; ++i) {
        const std::uint8_t g = static_cast<std::uint8_t>(255 - (i * 255) / (n - 1));
        ASSERT_EQ(Le32(file, 78 + 4 * i), g | (g << 8) | (g << 16)) << "entry " << i;
    }

    DecodedBmp d;
    const BmpFault f = DecodeBmpFile(file.data(), file.size(), d);
    ASSERT_EQ(f.caption, 0) << PictureString(f.text);
    EXPECT_EQ(d.usColour, n);
    EXPECT_EQ(d.bitmap.width(), width);
    EXPECT_EQ(d.bitmap.height(), 2 * height + 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(d.bitmap.pixel(x, y + 1), pic.w.hbm->pixel(base.x + x, base.y + y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(EveryGreyCount, BmpRoundTrip,
                         ::testing::Values(RoundTrip{2, false, 0}, RoundTrip{2, true, 3}, RoundTrip{16, false, 0},
                                           RoundTrip{16, true, 2}, RoundTrip{64, false, 0}, RoundTrip{64, true, 1},
                                           RoundTrip{128, false, 0}, RoundTrip{128, true, 1}, RoundTrip{236, false, 0},
                                           RoundTrip{236, true, 1}, RoundTrip{256, false, 0}, RoundTrip{256, true, 1}));

TEST(BmpLayout, RowLengthsAndTableOffsetOfTheWorkedExamples)
{
    struct Case {
        int width;
        unsigned n;
        std::uint32_t rowBytes;
        std::uint32_t offBits;
    } cases[] = {{1728, 2, 216, 86}, {1001, 2, 128, 86}, {1001, 64, 1004, 334}, {5, 16, 4, 142}};
    for (const Case& c : cases) {
        PictureWindow pic(c.width, 3, c.n);
        const auto file = EncodeBmpFile(*pic.w.hbm, PointL{0, 1}, PointL{c.width - 1, 3}, c.n, false);
        EXPECT_EQ(Le32(file, 10), c.offBits) << c.width;
        EXPECT_EQ(Le32(file, 34), 3 * c.rowBytes) << c.width;
        EXPECT_EQ(file.size(), c.offBits + 3 * c.rowBytes) << c.width;
    }
}

TEST(BmpLayout, DataThatDoesNotShrinkIsStoredPlain)
{
    // Noise: every byte differs from its neighbour, RLE8 would grow.
    platform::Bitmap bm(64, 4, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            bm.setPixel(x, y, (x * 7 + y * 3) % 256);
    const auto file = EncodeBmpFile(bm, PointL{0, 0}, PointL{63, 3}, 256, true);
    EXPECT_EQ(Le32(file, 30), 0u);
    EXPECT_EQ(Le32(file, 34), 256u);
}

TEST(ModifiedHuffman, CodesOfTheStandard)
{
    struct Case {
        std::vector<int> runs; // alternating from white
        int width;
        std::vector<std::uint8_t> coded;
    } cases[] = {
        // white 3 (1000), black 10 (0000100), white 3 (1000), padded
        {{3, 10, 3}, 16, {0x80, 0x90}},
        // white 0 (00110101), black 8 (000101), padded
        {{0, 8}, 8, {0x35, 0x14}},
        // white 1984 (make-up 000000010010) + 16 (101010), padded
        {{2000}, 2000, {0x01, 0x2A, 0x80}},
        // black 64: make-up 0000001111 + terminating 0 (0000110111)
        {{0, 64}, 64, {0x35, 0x03, 0xC3, 0x70}},
    };
    for (const Case& c : cases) {
        platform::Bitmap bm(c.width, 1, 1);
        int x = 0, colour = 0;
        for (int run : c.runs) {
            for (int i = 0; i < run; ++i)
                bm.setPixel(x++, 0, colour);
            colour ^= 1;
        }
        std::vector<std::uint8_t> out;
        EncodeMh(bm.data(), bm.rowBytes(), c.width, 1, out);
        EXPECT_EQ(out, c.coded) << c.width;
        platform::Bitmap back(c.width, 1, 1);
        ASSERT_EQ(DecodeMh(out.data(), out.size(), c.width, 1, back.data(), back.rowBytes()), 0u);
        EXPECT_EQ(std::memcmp(back.data(), bm.data(), bm.rowBytes()), 0);
    }
}

// A file from its parts, for hand-made and damaged files.
std::vector<std::uint8_t> MakeFile(std::uint32_t cx, std::uint32_t cy, int bits, std::uint32_t n, std::uint32_t comp,
                                   std::vector<std::uint8_t> data, const std::vector<std::uint8_t>* table = nullptr)
{
    std::vector<std::uint8_t> f(78);
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, 0x4D42, 2);
    put(2, 78, 4);
    put(10, 78 + 4 * n, 4);
    put(14, 64, 4);
    put(18, cx, 4);
    put(22, cy, 4);
    put(26, 1, 2);
    put(28, static_cast<std::uint32_t>(bits), 2);
    put(30, comp, 4);
    put(34, static_cast<std::uint32_t>(data.size()), 4);
    put(46, n, 4);
    if (table) {
        for (const std::uint8_t b : *table)
            f.push_back(b);
    } else {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t g = GreyLevel(i, n);
            for (const std::uint8_t b : {g, g, g, std::uint8_t{0}})
                f.push_back(b);
        }
    }
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

TEST(BmpColours, FileTablesAreMappedOntoTheGreyRamp)
{
    // A 1-bit file whose table says 0 is black: its pixels come back inverted.
    const std::vector<std::uint8_t> blackFirst = {0, 0, 0, 0, 255, 255, 255, 0};
    auto f = MakeFile(8, 1, 1, 2, 0, {0xF0, 0, 0, 0}, &blackFirst);
    DecodedBmp d;
    ASSERT_EQ(DecodeBmpFile(f.data(), f.size(), d).caption, 0);
    EXPECT_EQ(d.bitmap.row(1)[0], 0x0F);

    // 64 greys, a pixel value beyond the table: black, never an index past it.
    f = MakeFile(4, 1, 8, 64, 0, {0, 63, 64, 200});
    ASSERT_EQ(DecodeBmpFile(f.data(), f.size(), d).caption, 0);
    EXPECT_EQ(d.bitmap.pixel(0, 1), 0);
    EXPECT_EQ(d.bitmap.pixel(1, 1), 63);
    EXPECT_EQ(d.bitmap.pixel(2, 1), 63);
    EXPECT_EQ(d.bitmap.pixel(3, 1), 63);

    // A colour count of 0 is the full table of the depth.
    f = MakeFile(2, 1, 4, 16, 0, {0x1E, 0, 0, 0});
    f[46] = 0;
    ASSERT_EQ(DecodeBmpFile(f.data(), f.size(), d).caption, 0);
    EXPECT_EQ(d.usColour, 16u);
    EXPECT_EQ(d.bitmap.pixel(1, 1), 14);
}

TEST(BmpDamaged, EachFaultGetsItsMessage)
{
    const std::vector<std::uint8_t> plain8(8 * 2, 5);
    const std::vector<std::uint8_t> rle8 = {4, 7, 0, 0, 2, 9, 0, 1};
    const std::vector<std::uint8_t> mhOk = {0x98, 0x98}; // white 8 per row
    using Patch = std::function<void(std::vector<std::uint8_t>&)>;
    auto set32 = [](std::size_t at, std::uint32_t v) {
        return Patch([=](std::vector<std::uint8_t>& f) {
            for (int i = 0; i < 4; ++i)
                f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        });
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        Patch patch;
        std::uint16_t text;
    } cases[] = {
        {"BA", MakeFile(8, 2, 8, 64, 0, plain8), [](auto& f) { f[1] = 'A'; }, IDS_NOT_A_BITMAP},
        {"one byte", {'B'}, nullptr, IDS_NOT_A_BITMAP},
        {"40-byte header", MakeFile(8, 2, 8, 64, 0, plain8), set32(14, 40), IDS_ANCIENT_BITMAP},
        {"12-byte header", MakeFile(8, 2, 8, 64, 0, plain8), set32(14, 12), IDS_ANCIENT_BITMAP},
        {"cut in header", MakeFile(8, 2, 8, 64, 0, plain8), [](auto& f) { f.resize(60); }, IDS_HEADER_CUT_SHORT},
        {"width 0", MakeFile(8, 2, 8, 64, 0, plain8), set32(18, 0), IDS_BAD_SIZE},
        {"height 70000", MakeFile(8, 2, 8, 64, 0, plain8), set32(22, 70000), IDS_BAD_SIZE},
        {"2 planes", MakeFile(8, 2, 8, 64, 0, plain8), [](auto& f) { f[26] = 2; }, IDS_BAD_PLANES},
        {"24 bits", MakeFile(8, 2, 8, 64, 0, plain8), [](auto& f) { f[28] = 24; }, IDS_BAD_BIT_COUNT},
        {"1 colour", MakeFile(8, 2, 8, 64, 0, plain8), set32(46, 1), IDS_BAD_COLOUR_COUNT},
        {"300 colours", MakeFile(8, 2, 8, 64, 0, plain8), set32(46, 300), IDS_BAD_COLOUR_COUNT},
        {"32 colours at 4 bits", MakeFile(8, 2, 4, 16, 0, plain8), set32(46, 32), IDS_BAD_COLOUR_COUNT},
        {"table past the end", MakeFile(8, 2, 8, 64, 0, plain8), set32(46, 256), IDS_HEADER_CUT_SHORT},
        {"offBits in table", MakeFile(8, 2, 8, 64, 0, plain8), set32(10, 100), IDS_COLOUR_TABLE_OVERLAP},
        {"offBits past end", MakeFile(8, 2, 8, 64, 0, plain8), set32(10, 0xFFFFFFF0), IDS_DATA_OUTSIDE_FILE},
        {"rows cut short", MakeFile(8, 2, 8, 64, 0, plain8), [](auto& f) { f.pop_back(); }, IDS_DATA_CUT_SHORT},
        {"cbImage past end", MakeFile(8, 2, 8, 64, 1, rle8), set32(34, 1000), IDS_DATA_CUT_SHORT},
        {"RLE8 at 4 bits", MakeFile(8, 2, 4, 16, 1, rle8), nullptr, IDS_BAD_COMPRESSION},
        {"compression 7", MakeFile(8, 2, 8, 64, 7, rle8), nullptr, IDS_BAD_COMPRESSION},
        {"run past row end", MakeFile(8, 2, 8, 64, 1, {9, 1, 0, 1}), nullptr, IDS_RUN_LEAVES_PICTURE},
        {"run above top row", MakeFile(8, 1, 8, 64, 1, {0, 0, 1, 1}), nullptr, IDS_RUN_LEAVES_PICTURE},
        {"move above top", MakeFile(8, 2, 8, 64, 1, {0, 2, 0, 2, 0, 1}), nullptr, IDS_RUN_LEAVES_PICTURE},
        {"move past right", MakeFile(8, 2, 8, 64, 1, {0, 2, 9, 0, 0, 1}), nullptr, IDS_RUN_LEAVES_PICTURE},
        {"literal past data", MakeFile(8, 2, 8, 64, 1, {0, 6, 1, 2}), nullptr, IDS_COMPRESSED_ENDS_SOON},
        {"RLE4 literal past row", MakeFile(4, 1, 4, 16, 2, {0, 5, 0x12, 0x34, 0x50, 0}), nullptr,
         IDS_RUN_LEAVES_PICTURE},
        {"Huffman no such code", MakeFile(8, 2, 1, 2, 3, {0x00, 0x00, 0x00}), nullptr, IDS_BAD_HUFFMAN_CODE},
        {"Huffman cut short", MakeFile(8, 2, 1, 2, 3, {0x98}), nullptr, IDS_COMPRESSED_ENDS_SOON},
        {"Huffman run past row", MakeFile(8, 1, 1, 2, 3, {0xD8, 0}), nullptr, IDS_RUN_LEAVES_PICTURE},
        {"Huffman fine", MakeFile(8, 2, 1, 2, 3, mhOk), nullptr, 0},
        {"65535 square", MakeFile(65535, 65535, 8, 64, 1, {0, 1}), nullptr, IDS_TOO_LARGE},
    };
    for (Case& c : cases) {
        if (c.patch)
            c.patch(c.file);
        DecodedBmp d;
        const BmpFault f = DecodeBmpFile(c.file.data(), c.file.size(), d);
        EXPECT_EQ(f.text, c.text) << c.what << ": " << (f.text ? PictureString(f.text) : "read");
        EXPECT_EQ(f.caption, c.text ? IDS_ERROR_READING_BITMAP : 0) << c.what;
        if (c.text) {
            EXPECT_NE(PictureString(c.text), nullptr);
        }
    }
}

} // namespace
