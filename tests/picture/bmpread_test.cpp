// ReadBmp into a window, its failures (the window keeps its picture),
// DeleteBmp's question and SetColourPalette's grey table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "picture/bmpread.h"
#include "picture/bmpwrite.h"
#include "picture/picturestrings.h"
#include "picture_fixtures.h"
#include "records/globals.h"
#include "records/messages.h"

namespace {

using namespace picture_test;

class ReadBmpTest : public ::testing::Test {
protected:
    void SetUp() override { ps = &settings; }
    void TearDown() override { ps = nullptr; }
    void save(PictureWindow& pic, const char* name) { WriteBmp(name, nullptr, nullptr, &pic.w, poster); }

    SAVDATA settings{};
    ScratchDir dir;
    RecordingPoster poster;
};

TEST_F(ReadBmpTest, APictureComesBackWithItsGeometry)
{
    for (std::uint32_t compress : {0u, 1u}) {
        settings.fCompress = compress;
        PictureWindow source(1728, 1200, 16, dir.path());
        save(source, "chart.BMP");

        PictureWindow view(10, 10, 64, dir.path());
        view.w.aptlCSize = PointL{800, 600};
        ASSERT_TRUE(ReadBmp("chart.BMP", &view.w, poster));
        EXPECT_TRUE(poster.seen().empty());
        const WINDATA& w = view.w;
        EXPECT_EQ(w.hbm->width(), 1728);
        EXPECT_EQ(w.hbm->height(), 2401);
        EXPECT_EQ(w.usLinepels, 1728);
        EXPECT_EQ(w.usMaxlines, 1200);
        EXPECT_EQ(w.rcnt, 1);
        EXPECT_EQ(w.ccnt, 0);
        EXPECT_EQ(w.cBitCount, 4);
        EXPECT_EQ(w.usColour, 16);
        EXPECT_EQ(w.usMaxColour, 15);
        EXPECT_EQ(w.aptlSBase.x, 0);
        EXPECT_EQ(w.aptlSBase.y, 1);
        EXPECT_EQ(w.aptlSMax.x, 1727);
        EXPECT_EQ(w.aptlSMax.y, 1200);
        EXPECT_EQ(w.aptlSClient.y, 1200 - 600 + 1);
        ASSERT_NE(w.pbmi, nullptr);
        EXPECT_EQ(w.pbmi->cclrUsed, 16u);
        EXPECT_EQ(w.pbmi->argbColor[1].bRed, 238);
        ASSERT_NE(w.pbmfh, nullptr);
        EXPECT_EQ(w.pbmfh[0], 'B');
        EXPECT_EQ(std::memcmp(w.hbm->row(1), source.w.hbm->row(1), w.hbm->rowBytes() * 1200), 0);
    }
}

TEST_F(ReadBmpTest, AFileThatFailsLeavesTheWindowAsItWas)
{
    std::ofstream(dir.file("text.BMP")) << "BA not a bitmap";
    std::string cut = "BM" + std::string(20, '\0'); // headers cut short after 22 bytes
    cut[2] = 0x4e;
    cut[10] = 0x56;
    cut[14] = 0x40;
    std::ofstream(dir.file("cut.BMP")) << cut;
    // Sparse: larger than any picture that fits in memory, nothing read.
    std::ofstream(dir.file("huge.BMP")) << "BM";
    ASSERT_EQ(truncate(dir.file("huge.BMP").c_str(), off_t{600} << 20), 0);
    PictureWindow view(30, 4, 64, dir.path());
    const platform::Bitmap* before = view.w.hbm;

    struct Case {
        const char* file;
        platform::MParam mp1, mp2;
    } cases[] = {
        {"text.BMP", platform::makeLong(IDS_ERROR_READING_BITMAP, 0), platform::makeLong(IDS_NOT_A_BITMAP, 0x40)},
        {"cut.BMP", platform::makeLong(IDS_ERROR_READING_BITMAP, 0), platform::makeLong(IDS_HEADER_CUT_SHORT, 0x40)},
        {"absent.BMP", platform::makeLong(IDS_UNABLE_TO_OPEN, ENOENT), platform::makeLong(IDS_DOSOPEN_RC, 0x40)},
        {".", platform::makeLong(IDS_UNABLE_TO_OPEN, EISDIR), platform::makeLong(IDS_DOSOPEN_RC, 0x40)},
        {"huge.BMP", platform::makeLong(IDS_ERROR_READING_BITMAP, 0), platform::makeLong(IDS_TOO_LARGE, 0x40)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ReadBmp(c.file, &view.w, poster)) << c.file;
        const auto seen = poster.seen();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().hwnd, 77u) << c.file;
        EXPECT_EQ(seen.back().msg, WM_SHOW_ERROR) << c.file;
        EXPECT_EQ(seen.back().mp1, c.mp1) << c.file;
        EXPECT_EQ(seen.back().mp2, c.mp2) << c.file;
    }
    EXPECT_EQ(poster.seen().size(), 5u);
    EXPECT_EQ(view.w.hbm, before);
    EXPECT_EQ(view.w.usLinepels, 30);
    EXPECT_EQ(view.w.usColour, 64);
    EXPECT_EQ(view.w.pbmfh, nullptr);
}

TEST_F(ReadBmpTest, DeleteAsksAndOnYesRemovesTheFileAndWhitensThePicture)
{
    PictureWindow pic(20, 3, 16, dir.path());
    save(pic, "FAX00001.BMP");
    std::strcpy(pic.w.szFName, "FAX00001.BMP");
    std::strcpy(pic.w.szLongFName, "FAX on 1996-03-07 at 14-05.BMP");

    std::string asked;
    bool answer = false;
    auto ask = [&](const char* caption, const char* question) {
        asked = std::string(caption) + "|" + question;
        return answer;
    };
    EXPECT_FALSE(DeleteBmp(&pic.w, ask));
    EXPECT_EQ(asked, "Delete file|Delete the picture \"FAX on 1996-03-07 at 14-05.BMP\" for good?\n\nIts file "
                     "FAX00001.BMP is removed from " +
                         dir.path() + "; the show goes on with the next picture.");
    EXPECT_EQ(dir.names().size(), 1u);
    EXPECT_NE(pic.w.hbm->pixel(5, 2), 0);

    answer = true;
    EXPECT_TRUE(DeleteBmp(&pic.w, ask));
    EXPECT_TRUE(dir.names().empty());
    for (int y = 1; y <= 3; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(pic.w.hbm->pixel(x, y), 0);
    // Gone already: nothing deleted, nothing said.
    EXPECT_FALSE(DeleteBmp(&pic.w, ask));
}

TEST_F(ReadBmpTest, PaletteFollowsTheGreyCountAndTheDisplay)
{
    PictureWindow pic(4, 1, 64);
    pic.w.pbmi = new BmpInfo(MakeGreyInfo(4, 1, 8, 64));
    pic.w.usColour = 128;
    fPalMan = false;
    SetColourPalette(&pic.w);
    EXPECT_EQ(pic.w.usMaxColour, 127);
    EXPECT_EQ(pic.w.pbmi->argbColor.size(), 128u);
    EXPECT_EQ(pic.w.pbmi->argbColor[127].bGreen, 0);

    // A 100-colour display with a palette manager cannot show 128 greys.
    fPalMan = true;
    lColours = 100;
    SetColourPalette(&pic.w);
    EXPECT_EQ(pic.w.usColour, 100);
    EXPECT_EQ(pic.w.pbmi->cclrUsed, 100u);
    fPalMan = false;
    lColours = 0;
}

} // namespace
