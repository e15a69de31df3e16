// The mouse tools driven through real mouse and key events on the main
// window and a viewing window: crop with its automatic scrolling, the skew
// line, the alignment click and the faults they must not have.
#include "window_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include "picture/transforms.h"
#include "shell/display.h"
#include "shell/mainwindow.h"

using namespace platform;

namespace {

class MouseToolTest : public MainWindowTest {
protected:
    QWidget* client() const { return frame->client(); }
    // Program coordinates (y up from the client's bottom row) to Qt's.
    QPoint at(int x, int y) const { return QPoint(x, client()->height() - 1 - y); }
    // A movement as the captured window gets it, also from outside its area
    // (the offscreen platform has no capture of its own).
    void move(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, p, client()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(client(), &e);
    }
    void click(QPoint p)
    {
        move(p);
        QTest::mouseClick(client(), Qt::LeftButton, Qt::NoModifier, p);
    }
    const std::vector<XorOverlay::Figure>& figures() const { return frame->client()->overlay().figures(); }
    QTimer* cropTimer() const { return client()->findChild<QTimer*>("crop-scroll", Qt::FindDirectChildrenOnly); }
    void key(Qt::Key k) { QTest::keyClick(client(), k); }
    // A picture of the given size, made by New from the settings.
    void newPicture(std::uint16_t width, std::uint16_t height)
    {
        ps->usLinepels = width;
        ps->usMaxlines = height;
        send(hwndsave, WM_COMMAND, CMD_NEW);
        ASSERT_EQ(w()->usLinepels, width);
    }
    void patterned()
    {
        std::lock_guard lock(ReceptionExclusion());
        for (int y = 0; y < w()->hbm->height(); ++y)
            for (int x = 0; x < w()->hbm->width(); ++x)
                w()->hbm->setPixel(x, y, (x * 3 + y * 7) % w()->usColour);
    }
};

TEST_F(MouseToolTest, CropAutoScrollKeepsTheAnchorAndStopsAtTheBottom)
{
    // The view 40 dots above the bottom of the picture.
    w()->aptlSClient.y = w()->aptlSBase.y + 40;
    AdjScrollBar(w());
    command(CMD_CROP);
    ASSERT_TRUE(w()->fCropPos);
    EXPECT_EQ(QWidget::mouseGrabber(), client());
    click(at(100, 200));
    ASSERT_TRUE(w()->fCropDraw);
    const PointL anchor{w()->ptlCropStart.x + w()->aptlSClient.x, w()->ptlCropStart.y + w()->aptlSClient.y};
    const int y0 = w()->aptlSClient.y;
    // Below the client, inside it across: only the vertical axis scrolls, 16
    // dots a tick, and the box's anchor stays on its picture dot.
    move(at(150, -30));
    std::vector<int> seen{y0};
    while (seen.back() != w()->aptlSBase.y) {
        const int last = seen.back();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w()->aptlSClient.y != last; }, 3000)) << "no tick after " << last;
        seen.push_back(w()->aptlSClient.y);
        EXPECT_EQ(w()->ptlCropStart.y + w()->aptlSClient.y, anchor.y);
        EXPECT_EQ(w()->ptlCropStart.x + w()->aptlSClient.x, anchor.x);
    }
    EXPECT_EQ(seen, (std::vector<int>{y0, y0 - 16, y0 - 32, y0 - 40}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cropTimer()->isActive(); }, 3000)) << "scrolling goes on";
    EXPECT_EQ(w()->aptlSClient.x, 0);
    // Right of the client, inside it vertically: only the horizontal axis.
    move(at(client()->width() + 5, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w()->aptlSClient.x == 16; }, 3000));
    EXPECT_EQ(w()->aptlSClient.y, y0 - 40);
    move(at(300, 100));
    key(Qt::Key_Escape);
    QTest::qWait(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w()->fCropDraw; }, 3000));
    EXPECT_FALSE(cropTimer()->isActive());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(MouseToolTest, EscapeDuringTheBoxRemovesItAndKeepsTheView)
{
    const PointL base = w()->aptlSBase, max = w()->aptlSMax, view = w()->aptlSClient;
    command(CMD_CROP);
    move(at(50, 60));
    EXPECT_EQ(figures().size(), 2u) << "the cross-hair";
    click(at(50, 60));
    EXPECT_TRUE(figures().empty());
    move(at(120, 160));
    move(at(130, 170));
    ASSERT_EQ(figures().size(), 1u) << "one box, the earlier one removed";
    key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w()->fCropDraw && !w()->fCropPos; }, 3000));
    EXPECT_TRUE(figures().empty());
    EXPECT_EQ(w()->aptlSBase.x, base.x);
    EXPECT_EQ(w()->aptlSBase.y, base.y);
    EXPECT_EQ(w()->aptlSMax.x, max.x);
    EXPECT_EQ(w()->aptlSMax.y, max.y);
    EXPECT_EQ(w()->aptlSClient.y, view.y);
    EXPECT_FALSE(menu().isEnabled(CMD_UNDO_CROPS));
}

TEST_F(MouseToolTest, CroppingTwiceNarrowsAndUndoRestores)
{
    const PointL view = w()->aptlSClient;
    command(CMD_CROP);
    click(at(100, 50));
    click(at(400, 300));
    EXPECT_FALSE(w()->fCropDraw || w()->fCropPos) << "one crop, then the tool is off";
    EXPECT_EQ(w()->aptlSBase.x, 100);
    EXPECT_EQ(w()->aptlSBase.y, view.y + 50);
    EXPECT_EQ(w()->aptlSMax.x, 400);
    EXPECT_EQ(w()->aptlSMax.y, view.y + 300);
    EXPECT_TRUE(menu().isEnabled(CMD_UNDO_CROPS));
    EXPECT_EQ(frame->hscroll()->maximum(), 100) << "the scroll range follows";

    command(CMD_CROP);
    // The second box is given with its corners the other way round.
    click(at(200, 150));
    click(at(20, 10));
    EXPECT_EQ(w()->aptlSBase.x, 100 + 20);
    EXPECT_EQ(w()->aptlSBase.y, view.y + 50 + 10);
    EXPECT_EQ(w()->aptlSMax.x, 100 + 200);
    EXPECT_EQ(w()->aptlSMax.y, view.y + 50 + 150);

    command(CMD_UNDO_CROPS);
    EXPECT_EQ(w()->aptlSBase.x, 0);
    EXPECT_EQ(w()->aptlSBase.y, w()->rcnt);
    EXPECT_EQ(w()->aptlSMax.x, w()->usLinepels - 1);
    EXPECT_EQ(w()->aptlSMax.y, w()->usMaxlines);
}

TEST_F(MouseToolTest, CropMendsInTheScaledAndTheUnscaledView)
{
    newPicture(200, 100);
    // Unscaled, the client wider than the picture: a box right of it is
    // outside the picture and leaves the view as it was.
    command(CMD_CROP);
    click(at(300, 10));
    click(at(400, 60));
    EXPECT_EQ(w()->aptlSBase.x, 0);
    EXPECT_EQ(w()->aptlSMax.x, 199);
    EXPECT_EQ(w()->aptlSMax.y, 100);
    EXPECT_FALSE(menu().isEnabled(CMD_UNDO_CROPS));
    EXPECT_FALSE(w()->fCropDraw || w()->fCropPos);

    // Scaled, the picture smaller than the client: the box up to the client's
    // far corner gives a part no larger than the one before.
    w()->fFit_Win = 1;
    command(CMD_SCALE);
    const PointL base = w()->aptlSBase, max = w()->aptlSMax;
    command(CMD_CROP);
    click(at(client()->width() / 2, client()->height() / 2));
    click(at(client()->width() + 40, client()->height() + 40)); // clamped to the client
    EXPECT_EQ(w()->aptlSBase.x, base.x + 100);
    EXPECT_EQ(w()->aptlSBase.y, base.y + (max.y - base.y + 1) / 2);
    EXPECT_EQ(w()->aptlSMax.x, max.x);
    EXPECT_EQ(w()->aptlSMax.y, max.y);
    command(CMD_SCALE);
}

TEST_F(MouseToolTest, SkewOnALoadedPictureStraightensByTheDrawnSlant)
{
    patterned();
    w()->rcnt = 0;
    platform::Bitmap expected = *w()->hbm;
    WINDATA twin;
    twin.hbm = &expected;
    twin.usMaxlines = w()->usMaxlines;
    // A line leaning right by 10 dots over 100 rows, usMaxlines 2000, rcnt 0:
    // shift 2001 x 10 / 100 = 200.
    SkewPicture(&twin, makeLong(0, 200), makeLong(0, 0), nullptr);
    twin.hbm = nullptr;
    command(CMD_SKEW);
    ASSERT_TRUE(w()->fSkewPos);
    EXPECT_EQ(QWidget::mouseGrabber(), client());
    click(at(110, 300));
    ASSERT_TRUE(w()->fSkewLine);
    move(at(105, 250));
    EXPECT_EQ(figures().size(), 1u);
    click(at(100, 200));
    EXPECT_FALSE(w()->fSkewLine || w()->fSkewPos);
    EXPECT_TRUE(figures().empty());
    EXPECT_EQ(w()->ptlSkewPel.x, 10);
    EXPECT_EQ(w()->ptlSkewPel.y, 100);
    QTest::qWait(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::memcmp(w()->hbm->data(), expected.data(), expected.sizeBytes()) == 0; }, 3000))
        << "the picture was not straightened by 200 dots";
}

TEST_F(MouseToolTest, ANearlyHorizontalSkewLineIsRefused)
{
    patterned();
    w()->rcnt = 0; // a full picture of 2001 rows
    const platform::Bitmap before = *w()->hbm;
    // Shifts of 120060 (past 16 bits) and 2001 (a line or more); no slant.
    for (auto [dx, dy] : {std::pair{300, 5}, std::pair{100, 100}, std::pair{0, 40}, std::pair{40, 0}}) {
        command(CMD_SKEW);
        click(at(100, 200));
        click(at(100 + dx, 200 + dy));
        QTest::qWait(30);
        EXPECT_FALSE(w()->fSkewLine || w()->fSkewPos);
        EXPECT_EQ(std::memcmp(w()->hbm->data(), before.data(), before.sizeBytes()), 0) << dx << "," << dy;
    }
}

TEST_F(MouseToolTest, OneClickNeverStartsAndFinishesATool)
{
    command(CMD_CROP);
    click(at(10, 10));
    EXPECT_TRUE(w()->fCropDraw) << "the first click only places the first corner";
    command(CMD_CROP);
    command(CMD_SKEW);
    click(at(10, 10));
    EXPECT_TRUE(w()->fSkewLine);
    command(CMD_SKEW);
    EXPECT_FALSE(w()->fSkewLine);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // One tool at a time: align switches skew off.
    command(CMD_SKEW);
    command(CMD_ALIGN);
    EXPECT_TRUE(w()->fAlign);
    EXPECT_FALSE(w()->fSkewPos);
    EXPECT_TRUE(menu().isChecked(CMD_ALIGN));
    command(CMD_ALIGN);
    EXPECT_FALSE(menu().isChecked(CMD_ALIGN));
}

TEST_F(MouseToolTest, AlignInTheMainWindowGoesThroughTheSoundThread)
{
    patterned();
    w()->rcnt = 1;
    w()->aptlSBase.y = 1;
    platform::Bitmap expected = *w()->hbm;
    WINDATA twin;
    twin.hbm = &expected;
    twin.usMaxlines = w()->usMaxlines;
    ReallignTop(&twin, makeLong(1, 0), makeLong(37, 0), nullptr);
    twin.hbm = nullptr;
    command(CMD_ALIGN);
    click(at(37 - w()->aptlSClient.x, 100));
    EXPECT_FALSE(w()->fAlign);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w()->usFirstdot == 38; }, 3000));
    EXPECT_EQ(std::memcmp(w()->hbm->data(), expected.data(), expected.sizeBytes()), 0);

    // A click beyond the last column is ignored.
    newPicture(200, 300);
    patterned();
    const platform::Bitmap before = *w()->hbm;
    command(CMD_ALIGN);
    click(at(250, 100));
    QTest::qWait(50);
    EXPECT_FALSE(w()->fAlign);
    EXPECT_EQ(w()->usFirstdot, 0);
    EXPECT_EQ(std::memcmp(w()->hbm->data(), before.data(), before.sizeBytes()), 0);
}

TEST_F(MouseToolTest, AlignInAViewingWindowActsDirectly)
{
    Frame* view = createFrame("Korvanel View   ", ViewMenuTable(), &MainWindowProc);
    view->resize(500, 400);
    view->show();
    WINDATA* v = WindowData(view->hwnd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->hbm != nullptr; }, 3000));
    ASSERT_EQ(v->hwndProcess, 0u);
    for (int y = 0; y < v->hbm->height(); ++y)
        for (int x = 0; x < v->hbm->width(); ++x)
            v->hbm->setPixel(x, y, (x + y) % 2);
    platform::Bitmap expected = *v->hbm;
    WINDATA twin;
    twin.hbm = &expected;
    twin.usMaxlines = v->usMaxlines;
    ReallignTop(&twin, makeLong(static_cast<std::uint16_t>(v->rcnt), 0), makeLong(12, 0), nullptr);
    twin.hbm = nullptr;
    send(view->hwnd(), WM_COMMAND, CMD_ALIGN);
    QWidget* c = view->client();
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(12 - v->aptlSClient.x, 50));
    EXPECT_EQ(v->usFirstdot, 13);
    EXPECT_EQ(std::memcmp(v->hbm->data(), expected.data(), expected.sizeBytes()), 0);
    post(view->hwnd(), WM_CLOSE);
    QTest::qWait(30);
}

} // namespace
