// The Image menu's transforms in the main window: after a quarter turn the
// window shows the turned picture with scroll ranges for its new size; the
// negative shows at once.
#include "window_fixture.h"

#include <QImage>
#include <QMenuBar>

using namespace platform;

namespace {

class TransformWindowTest : public MainWindowTest {
protected:
    // Black where x / 50 + y / 30 is odd, white elsewhere.
    static int Checker(int x, int y) { return (x / 50 + y / 30) % 2; }
    void Pattern()
    {
        std::lock_guard lock(ReceptionExclusion());
        const int black = w()->usColour - 1;
        for (int y = 1; y <= w()->usMaxlines; ++y)
            for (int x = 0; x < w()->usLinepels; ++x)
                w()->hbm->setPixel(x, y, Checker(x, y) * black);
        w()->rcnt = 1;
        w()->aptlSBase.y = 1;
    }
    // The client as shown: is the dot at bitmap (x, y) dark on screen?
    bool ShownDark(const QImage& shot, int x, int y) const
    {
        const int cx = x - w()->aptlSClient.x, cy = y - w()->aptlSClient.y;
        return qGray(shot.pixel(cx, shot.height() - 1 - cy)) < 128;
    }
    void WaitReady()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return menu().bar()->isEnabled(); }, 10000));
    }
};

TEST_F(TransformWindowTest, QuarterTurnShowsTheTurnedPictureWithNewScrollRanges)
{
    Pattern();
    const int W = w()->usLinepels, H = w()->usMaxlines;
    command(CMD_ROTATE90);
    WaitReady();
    ASSERT_EQ(w()->usLinepels, H);
    ASSERT_EQ(w()->usMaxlines, W);
    const PointL cs = w()->aptlCSize;
    EXPECT_EQ(frame->hscroll()->maximum(), H - 1 - cs.x);
    EXPECT_EQ(frame->vscroll()->maximum(), W - cs.y - 1);
    EXPECT_EQ(frame->vscroll()->value(), W - w()->aptlSClient.y - cs.y);
    drainPosted();
    const QImage shot = frame->client()->grab().toImage();
    // The turned picture: the dot at (x, y) came from (W - y, x + 1).
    int wrong = 0;
    for (int y = w()->aptlSClient.y; y < w()->aptlSClient.y + cs.y; y += 7)
        for (int x = w()->aptlSClient.x; x < w()->aptlSClient.x + cs.x; x += 7)
            wrong += ShownDark(shot, x, y) != (Checker(W - y, x + 1) == 1);
    EXPECT_EQ(wrong, 0);
}

TEST_F(TransformWindowTest, NegativeShowsAtOnce)
{
    Pattern();
    command(CMD_NEGATIVE);
    drainPosted();
    const QImage shot = frame->client()->grab().toImage();
    const PointL at{w()->aptlSClient.x + 10, w()->aptlSClient.y + 10};
    EXPECT_EQ(ShownDark(shot, at.x, at.y), Checker(at.x, at.y) == 0);
    EXPECT_EQ(w()->hbm->pixel(at.x, at.y), (1 - Checker(at.x, at.y)) * (w()->usColour - 1));
}

} // namespace
