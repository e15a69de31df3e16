// The spectrum window: its painting from a snapshot, and the window shown
// from the main window, with + and - typed in either, automatic tuning,
// other keys passed on, closing and its place kept.
#include "window_fixture.h"

#include <QFrame>
#include <QImage>
#include <QToolButton>

#include "reception/soundthread.h"
#include "shell/spectrum.h"
#include "shell/spectrumpaint.h"

using namespace platform;

namespace {

constexpr int kW = 123, kH = 225;

QImage Painted(const SpectrumSnapshot& s)
{
    QImage img(kW, kH, QImage::Format_RGB32);
    QPainter p(&img);
    PaintSpectrum(p, kW, kH, s);
    return img;
}

// Pixels of a row counted from the bottom.
QRgb At(const QImage& img, int x, int row)
{
    return img.pixel(x, kH - 1 - row);
}

int DarkRun(const QImage& img, int row)
{
    int x = 20;
    while (x < kW && qGray(At(img, x, row)) < 60)
        ++x;
    return x;
}

TEST(SpectrumPaint, BarsLevelMarksAndTheCentreLine)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> bins; // bin, count
        double level;                          // dAvgSamp2 / dHalfAmp
        int barRow, barEnd;                    // a row and where its bar ends (20: none)
    };
    const Case cases[] = {
        {"empty", {}, 0.0, 50, 20},
        {"one bin spans the width", {{40, 3}}, 0.0, 41, kW},
        {"4000 Hz and more: the top bin", {{199, 8}, {75, 4}}, 0.5, 200, kW},
        {"the smaller bar scaled to the fullest", {{199, 8}, {75, 4}}, 0.5, 76, 20 + (kW - 20) * 4 / 8 + 1},
    };
    for (const Case& c : cases) {
        SpectrumSnapshot s;
        for (auto [n, count] : c.bins)
            s.bins[n] = count;
        s.dHalfAmp = 128.0;
        s.dAvgSamp2 = c.level * 128.0;
        s.sCentreFreq = 95;
        const QImage img = Painted(s);
        EXPECT_EQ(DarkRun(img, c.barRow), c.barEnd) << c.name;
        EXPECT_EQ(At(img, 60, 30), qRgb(255, 255, 255)) << c.name << ": background";
        // The level box: rows 202..208 from x 20 to the level.
        const int levelEnd = 20 + static_cast<int>((kW - 20) * c.level);
        EXPECT_EQ(At(img, 20, 205), qRgb(0, 128, 128)) << c.name;
        EXPECT_EQ(At(img, levelEnd, 205), qRgb(0, 128, 128)) << c.name;
        EXPECT_EQ(At(img, levelEnd + 2, 205), qRgb(255, 255, 255)) << c.name;
        // The centre line on row 96, inverting white with dark cyan.
        EXPECT_EQ(At(img, 100, 96), qRgb(255, 127, 127)) << c.name;
        EXPECT_EQ(At(img, 100, 95), qRgb(255, 255, 255)) << c.name;
        // The marks' texts are written left of the bars.
        int ink = 0;
        for (int x = 0; x < 20; ++x)
            for (int row : {74, 94, 114, 203})
                ink += qGray(At(img, x, row)) < 128;
        EXPECT_GT(ink, 4) << c.name;
    }
}

class SpectrumWindowTest : public MainWindowTest {
protected:
    QFrame* spectrum() const { return frame->findChild<QFrame*>("Spectrum"); }
    QWidget* spectrumClient() const
    {
        QFrame* f = spectrum();
        return f ? f->findChild<QWidget*>("SpectrumClient") : nullptr;
    }
    void show()
    {
        command(CMD_SPECTRUM);
        ASSERT_TRUE(QTest::qWaitFor([this] { return spectrumClient() && w()->fInfo; }, 3000));
    }
};

TEST_F(SpectrumWindowTest, PlusAndMinusMoveTheCentreAndTheGreyMapping)
{
    ps->sCentreFreq = 95;
    show();
    EXPECT_TRUE(menu().isChecked(CMD_SPECTRUM));
    EXPECT_EQ(ps->fInfo_Init, 1u);
    EXPECT_EQ(spectrum()->size(), QSize(kSpectrumWidth, kSpectrumHeight));
    EXPECT_EQ(spectrum()->geometry().bottomLeft(), QPoint(0, frame->client()->height() - 1))
        << "at the lower-left corner of the main client";
    const double ratio = px->dRatio;
    const double subtr = px->dSubtr;
    ASSERT_GT(ratio, 0.0);
    QTest::keyClick(spectrumClient(), '+');
    EXPECT_EQ(ps->sCentreFreq, 96);
    EXPECT_DOUBLE_EQ(px->dSubtr, subtr + ratio);
    QTest::keyClick(spectrumClient(), '-');
    EXPECT_EQ(ps->sCentreFreq, 95);
    EXPECT_DOUBLE_EQ(px->dSubtr, subtr);
    // From the main window the step is posted to the spectrum window.
    QTest::keyClick(frame->client(), '+');
    ASSERT_TRUE(QTest::qWaitFor([] { return ps->sCentreFreq == 96; }, 3000));
    // The line moved up one row in the painted window.
    const QImage img = spectrumClient()->grab().toImage();
    const int h = img.height();
    EXPECT_EQ(img.pixel(100, h - 1 - 97), qRgb(255, 127, 127));
    EXPECT_EQ(img.pixel(100, h - 1 - 96), qRgb(255, 255, 255));
    // Automatic tuning: a posted -1.
    post(w()->hwndInfo, WM_CENTRE_STEP, 65535);
    ASSERT_TRUE(QTest::qWaitFor([] { return ps->sCentreFreq == 95; }, 3000));
}

TEST_F(SpectrumWindowTest, CentreStaysInTheBinsAndUsesTheWindowsGreys)
{
    show();
    ps->sCentreFreq = 199;
    ps->usColour = 256; // the settings changed; the picture still has its own greys
    const unsigned greys = w()->usColour;
    QTest::keyClick(spectrumClient(), '+');
    EXPECT_EQ(ps->sCentreFreq, 199);
    EXPECT_DOUBLE_EQ(px->dSubtr, greys / 2 + 199 * px->dRatio);
    ps->sCentreFreq = 0;
    QTest::keyClick(spectrumClient(), '-');
    EXPECT_EQ(ps->sCentreFreq, 0);
}

TEST_F(SpectrumWindowTest, OtherKeysActInTheMainWindow)
{
    show();
    const int y = w()->aptlSClient.y;
    QTest::keyClick(spectrumClient(), Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w()->aptlSClient.y == y - 16; }, 3000));
}

TEST_F(SpectrumWindowTest, ClosingHidesItKeepsItsPlaceAndDropsLateSteps)
{
    show();
    spectrum()->move(60, 40);
    const QPoint place = spectrum()->pos();
    const Hwnd old = w()->hwndInfo;
    spectrum()->findChild<QToolButton*>()->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !w()->fInfo && spectrum() == nullptr; }, 3000));
    EXPECT_EQ(w()->hwndInfo, 0u);
    EXPECT_EQ(ps->fInfo_Init, 0u);
    EXPECT_FALSE(menu().isChecked(CMD_SPECTRUM));
    const int centre = ps->sCentreFreq;
    post(old, WM_CENTRE_STEP, 1);
    QTest::qWait(30);
    EXPECT_EQ(ps->sCentreFreq, centre) << "a step for a hidden window is lost";
    show();
    EXPECT_EQ(spectrum()->pos(), place);
    command(CMD_SPECTRUM);
    EXPECT_FALSE(w()->fInfo);
}

TEST_F(SpectrumWindowTest, TheSoundThreadsRefreshRepaintsIt)
{
    show();
    QTest::qWait(30);
    px->aintSpectrum1[100] = 50;
    SoundThreadHooks hooks;
    hooks.invalidateSpectrum = &InvalidateSpectrum;
    ps->fFastUpdate = 1;
    RefreshAfterBuffer(3, w(), windowPoster(), hooks);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const QImage img = spectrumClient()->grab().toImage();
            return qGray(img.pixel(kW - 2, img.height() - 1 - 101)) < 60;
        },
        3000));
}

} // namespace
