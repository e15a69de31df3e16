#include "window_fixture.h"

#include <QApplication>

#include "reception/soundthread.h"
#include "shell/display.h"

using namespace platform;

namespace {

TEST_F(MainWindowTest, MenuStateFollowsTheRecording)
{
    frame->grab().save(QString::fromStdString(::testing::TempDir()) + "/korvanel-empty.png"); // for a look
    expectMenu(
        {CMD_NEW, MENU_OPTIONS, CMD_OPEN, CMD_START_SYNC, CMD_START_NOW, CMD_AUTO, CMD_CREATE_VIEW},
        {CMD_SAVE, CMD_SAVE_AS, CMD_PRINT, CMD_INITIAL_PARAMETERS, CMD_UNDO_CROPS, CMD_STOP, CMD_DELETE, MENU_SHOW},
        "New");
    command(CMD_START_SYNC);
    EXPECT_EQ(px->flag, kStartSearchEntry);
    EXPECT_TRUE(fRecording);
    expectMenu({CMD_STOP}, {CMD_START_SYNC, CMD_START_NOW, CMD_NEW, MENU_OPTIONS, CMD_OPEN}, "Start on sync");
    // Stop while waiting for a start tone: the recording ends and a New follows.
    command(CMD_STOP);
    EXPECT_FALSE(fRecording);
    EXPECT_EQ(px->usWaveDeviceId, 0);
    expectMenu({CMD_NEW, MENU_OPTIONS, CMD_OPEN, CMD_START_SYNC, CMD_START_NOW, CMD_AUTO},
               {CMD_SAVE, CMD_STOP, CMD_UNDO_CROPS}, "Stop without a picture");
    EXPECT_EQ(w()->fPicyStarted, 0u);
}

TEST_F(MainWindowTest, AutoSyncAndSaveOnWhileIdleOffWhileRecording)
{
    command(CMD_AUTO);
    EXPECT_TRUE(menu().isChecked(CMD_AUTO));
    EXPECT_TRUE(fRecording);
    EXPECT_EQ(px->flag, kStartSearchEntry);
    expectMenu({CMD_STOP},
               {CMD_START_SYNC, CMD_START_NOW, CMD_NEW, MENU_OPTIONS, CMD_SAVE, CMD_SAVE_AS, CMD_PRINT,
                CMD_INITIAL_PARAMETERS, CMD_OPEN},
               "Auto on");
    command(CMD_AUTO);
    EXPECT_FALSE(menu().isChecked(CMD_AUTO));
    EXPECT_TRUE(fRecording) << "the recording goes on";
    EXPECT_EQ(px->flag, kPicture) << "stop tone no longer watched";
    EXPECT_TRUE(menu().isEnabled(CMD_STOP));
    command(CMD_STOP);
}

TEST_F(MainWindowTest, RecordNegativeTwiceRestoresText)
{
    EXPECT_EQ(menu().text(CMD_POLARITY), "Negati&ve");
    command(CMD_POLARITY);
    EXPECT_EQ(px->fPositive, 0u);
    EXPECT_EQ(menu().text(CMD_POLARITY), "Positi&ve");
    command(CMD_POLARITY);
    EXPECT_EQ(px->fPositive, 1u);
    EXPECT_EQ(menu().text(CMD_POLARITY), "Negati&ve");
}

TEST_F(MainWindowTest, UndoAllCropsRestoresTheVisiblePart)
{
    w()->rcnt = 1500;
    w()->aptlSBase = PointL{100, 1600};
    w()->aptlSMax = PointL{500, 1900};
    menu().enable(CMD_UNDO_CROPS);
    command(CMD_UNDO_CROPS);
    EXPECT_EQ(w()->aptlSBase.x, 0);
    EXPECT_EQ(w()->aptlSBase.y, 1500);
    EXPECT_EQ(w()->aptlSMax.x, w()->usLinepels - 1);
    EXPECT_EQ(w()->aptlSMax.y, w()->usMaxlines);
    EXPECT_EQ(w()->aptlSClient.y, 1500);
    EXPECT_FALSE(menu().isEnabled(CMD_UNDO_CROPS));
}

TEST_F(MainWindowTest, ScrollingAtTheEdgesAndWithTheSlider)
{
    // The view starts at the top of the picture: line up moves nothing and
    // paints nothing.
    const PointL top = w()->aptlSClient;
    settle();
    const long painted = frame->client()->paintCount();
    ScrollBarAction(SB_LINEUP, 0, 0, 0, w());
    settle();
    EXPECT_EQ(w()->aptlSClient.y, top.y);
    EXPECT_EQ(frame->client()->paintCount(), painted);

    // Dragging the slider moves nothing until it is released.
    const auto slider = static_cast<std::uint16_t>(500);
    send(hwndsave, WM_VSCROLL, 0, makeLong(slider, SB_SLIDERTRACK));
    EXPECT_EQ(w()->aptlSClient.y, top.y);
    send(hwndsave, WM_VSCROLL, 0, makeLong(slider, SB_ENDSCROLL));
    EXPECT_EQ(w()->aptlSClient.y, top.y);
    send(hwndsave, WM_VSCROLL, 0, makeLong(slider, SB_SLIDERPOSITION));
    EXPECT_EQ(w()->aptlSClient.y, w()->aptlSMax.y - w()->aptlCSize.y - 500);

    // Line down then line up come back to the same place.
    const PointL at = w()->aptlSClient;
    ScrollBarAction(SB_LINEDOWN, 0, 0, 0, w());
    EXPECT_EQ(w()->aptlSClient.y, at.y - 16);
    ScrollBarAction(SB_LINEUP, 0, 0, 0, w());
    EXPECT_EQ(w()->aptlSClient.y, at.y);
}

class SmallPictureTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        maxLines = 100;
        MainWindowTest::SetUp();
    }
};

TEST_F(SmallPictureTest, ClientTallerThanThePictureShowsItFromItsBase)
{
    frame->resize(700, 700);
    ASSERT_TRUE(QTest::qWaitFor([this] { return w()->aptlCSize.y > 101; }, 5000));
    ASSERT_GT(w()->aptlCSize.y, 101);
    EXPECT_EQ(w()->aptlSClient.y, w()->aptlSBase.y);
    EXPECT_EQ(frame->vscroll()->maximum(), 0);
}

TEST_F(MainWindowTest, PlusGoesToTheSpectrumFromTheMainWindowOnly)
{
    std::vector<std::uint32_t> got;
    std::mutex m;
    ObjectWindow spectrum(
        [&](Hwnd, std::uint32_t msg, MParam mp1, MParam) -> MResult {
            if (msg == WM_CENTRE_STEP) {
                std::lock_guard lock(m);
                got.push_back(static_cast<std::uint32_t>(mp1));
            }
            return 0;
        },
        ThreadPriority::Normal);
    w()->hwndInfo = spectrum.hwnd();
    command(CMD_CREATE_VIEW);
    Frame* view = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Frame*>(top); f && f != frame && f->isVisible())
            view = f;
    ASSERT_NE(view, nullptr);
    send(view->hwnd(), WM_CHAR, '+', '+');
    send(hwndsave, WM_CHAR, '+', '+');
    send(hwndsave, WM_CHAR, '-', '-');
    post(spectrum.hwnd(), WM_QUIT);
    spectrum.join();
    w()->hwndInfo = 0;
    EXPECT_EQ(got, (std::vector<std::uint32_t>{1, 65535}));
    post(view->hwnd(), WM_CLOSE);
    settle();
}

TEST_F(MainWindowTest, ShowFilenameTwiceKeepsTheBaseTitle)
{
    std::snprintf(w()->szLongFName, sizeof w()->szLongFName, "FAX on 2026-12-16 at 14-05.BMP");
    send(hwndsave, WM_SHOW_FILENAME);
    send(hwndsave, WM_SHOW_FILENAME);
    EXPECT_EQ(frame->windowTitle(), "Korvanel        ; FAX on 2026-12-16 at 14-05.BMP");
}

TEST_F(MainWindowTest, BandRepaintCopiesOnlyTheNewRows)
{
    w()->fPicyUnfolding = 1;
    settle();
    // Rows 1990 down to 1980 arrived since the last refresh.
    w()->lastrcnt = 1990;
    w()->rcnt = 1980;
    SoundThreadHooks hooks;
    hooks.invalidateMain = [this](int l, int b, int r, int t) { frame->client()->invalidate(l, b, r, t); };
    const long before = frame->client()->paintedRows();
    ps->fFastUpdate = 1;
    RefreshAfterBuffer(3, w(), windowPoster(), hooks);
    settle();
    EXPECT_EQ(frame->client()->paintedRows() - before, 11);
    EXPECT_EQ(w()->lastrcnt, 1980);
    w()->fPicyUnfolding = 0;
}

TEST_F(MainWindowTest, OrderlyEndReleasesTheRecordAfterTheThreads)
{
    const Hwnd process = w()->hwndProcess;
    const Hwnd background = hwndBackground;
    ASSERT_TRUE(isWindow(process));
    ASSERT_TRUE(isWindow(background));
    command(CMD_START_SYNC);
    post(hwndsave, WM_CLOSE);
    ASSERT_TRUE(QTest::qWaitFor([] { return pwsave == nullptr; }, 10000));
    // When the record was released both worker threads had already ended.
    EXPECT_FALSE(isWindow(process));
    EXPECT_FALSE(isWindow(background));
}

} // namespace
