// Viewing windows beside the main window: the window itself, a slide show
// through the real window procedure (steps posted, never waited for on the
// clock), the files of every form the writer makes (PNG too), drops, files
// named on the command line, and a worker job turning the picture of a
// window that repaints meanwhile.
#include "view_fixture.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "records/opendata.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"

using namespace platform;

namespace {

QString title(Frame* v)
{
    return v->windowTitle();
}

// Waits for a viewing window other than those given that shows a picture of
// `linepels` dots in a slide show.
Frame* NewViewShowing(std::initializer_list<const Frame*> known, int linepels)
{
    Frame* found = nullptr;
    QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* f = qobject_cast<Frame*>(w);
                WINDATA* pvw = f ? WindowData(f->hwnd()) : nullptr;
                if (pvw && pvw->po && pvw->usLinepels == linepels &&
                    std::find(known.begin(), known.end(), f) == known.end())
                    found = f;
            }
            return found != nullptr;
        },
        5000);
    return found;
}

TEST_F(ViewTest, ViewingWindowOpensActiveAtItsPlaceWithItsOwnMenu)
{
    command(CMD_CREATE_VIEW);
    Frame* v = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowTitle() == kViewTitle && w->isVisible())
                    v = qobject_cast<Frame*>(w);
            return v && data(v) && data(v)->hbm;
        },
        5000));
    views.push_back(v);
    EXPECT_EQ(title(v), "View Faxes      ");
    EXPECT_EQ(QApplication::activeWindow(), v);
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(v->geometry().size(), QSize(desk.width() / 2, desk.height() / 2));
    EXPECT_EQ(v->geometry().left(), desk.left() + desk.width() / 4);
    // Menu 257: no New, no viewing window, no Record or Options menus.
    for (auto id : {CMD_NEW, CMD_CREATE_VIEW, CMD_AUTO, CMD_START_NOW, CMD_SET_PARAMETERS, CMD_SPECTRUM})
        EXPECT_FALSE(v->menu().has(id)) << id;
    EXPECT_TRUE(v->menu().isEnabled(CMD_OPEN)) << "New enables Open";
    EXPECT_FALSE(v->menu().isEnabled(MENU_SHOW));
    EXPECT_FALSE(v->menu().isEnabled(CMD_DELETE));
    EXPECT_EQ(data(v)->hwndProcess, 0u);

    // Closed and opened again: at the closed one's place and size.
    v->setGeometry(50, 60, 300, 200);
    const QRect was = v->geometry();
    closeView(views.back());
    Frame* again = openView();
    EXPECT_EQ(again->geometry(), was);
}

TEST_F(ViewTest, SlideShowStepsThroughPicturesWithTheirLongNames)
{
    const std::string a = picture("FAX00001.BMP", "FAX on 2024-01-02 at 10-00.BMP", 40, 30);
    const std::string b = picture("b.BMP", nullptr, 50, 20);
    const std::string c = picture("c.BMP", "FAX on 2024-01-02 at 12-00.BMP", 60, 10);
    Frame* v = openView();
    WINDATA* pvw = data(v);
    StartSlideShow(pvw, dir.path(), {a, b, c}, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return title(v).endsWith("10-00.BMP"); }, 3000));
    EXPECT_EQ(title(v), "View Faxes      ; FAX on 2024-01-02 at 10-00.BMP");
    EXPECT_EQ(pvw->usLinepels, 40);
    EXPECT_STREQ(pvw->szFName, "FAX00001.BMP");
    EXPECT_TRUE(isTimerRunning(v->hwnd(), TIMER_SLIDE));
    EXPECT_TRUE(v->menu().isEnabled(MENU_SHOW));
    EXPECT_TRUE(v->menu().isEnabled(CMD_DELETE));

    // Forward: the next picture at once; a file without a long name by its name.
    send(v, CMD_FORWARD);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 50; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title(v) == "View Faxes      ; b.BMP"; }, 3000)) << title(v).toStdString();

    // Pause checks the item and stops the timer; Forward in pause moves one picture.
    send(v, CMD_PAUSE);
    EXPECT_TRUE(v->menu().isChecked(CMD_PAUSE));
    EXPECT_FALSE(isTimerRunning(v->hwnd(), TIMER_SLIDE));
    send(v, CMD_FORWARD);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 60; }, 3000));
    EXPECT_FALSE(isTimerRunning(v->hwnd(), TIMER_SLIDE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title(v).endsWith("12-00.BMP"); }, 3000));
    EXPECT_TRUE(title(v).startsWith("View Faxes      ; FAX")) << "the name part is replaced, not appended";

    send(v, CMD_CONTINUOUS);
    EXPECT_TRUE(v->menu().isChecked(CMD_CONTINUOUS));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 40; }, 3000)) << "at the end: the first again";

    // New ends the show.
    send(v, CMD_NEW);
    EXPECT_EQ(pvw->po, nullptr);
    EXPECT_FALSE(isTimerRunning(v->hwnd(), TIMER_SLIDE));
    EXPECT_FALSE(v->menu().isEnabled(MENU_SHOW));
    EXPECT_FALSE(v->menu().isEnabled(CMD_DELETE));
    EXPECT_FALSE(v->menu().isChecked(CMD_PAUSE));
    EXPECT_EQ(title(v), "View Faxes      ");
}

TEST_F(ViewTest, DeleteRemovesThePictureOnShowAndTheShowGoesOn)
{
    const std::string a = picture("a.BMP", "Long a.BMP", 40, 30);
    const std::string b = picture("b.BMP", nullptr, 50, 20);
    Frame* v = openView();
    WINDATA* pvw = data(v);
    StartSlideShow(pvw, dir.path(), {a, b}, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 40; }, 3000));
    {
        BoxAnswerer yes(QMessageBox::Yes);
        send(v, CMD_DELETE);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 50; }, 3000));
        ASSERT_EQ(yes.seen.size(), 1u);
        EXPECT_EQ(yes.seen[0], "Delete file: " + dir.path() + "/Long a.BMP (a.BMP)");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file(a)));
    EXPECT_EQ(pvw->po->afd[0].bDelete, 1u);
    EXPECT_EQ(pvw->po->afd[1].bDelete, 0u);
}

TEST_F(ViewTest, AFileThatVanishedEndsTheShowAndKeepsThePictureOnShow)
{
    const std::string a = picture("a.BMP", "Long a.BMP", 40, 30);
    const std::string b = picture("b.BMP", nullptr, 50, 20);
    const std::string c = picture("c.BMP", nullptr, 60, 10);
    Frame* v = openView();
    WINDATA* pvw = data(v);
    StartSlideShow(pvw, dir.path(), {a, b, c}, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return title(v).endsWith("Long a.BMP"); }, 3000));
    std::filesystem::remove(dir.file(b));
    BoxAnswerer ok(QMessageBox::Ok);
    send(v, CMD_FORWARD);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ok.seen.empty(); }, 3000));
    EXPECT_EQ(ok.seen[0].rfind("Unable to open the file: DosOpen return code ", 0), 0u) << ok.seen[0];
    EXPECT_FALSE(isTimerRunning(v->hwnd(), TIMER_SLIDE)) << "the show ended there";
    EXPECT_EQ(pvw->usLinepels, 40) << "the picture on show stays";
    EXPECT_STREQ(pvw->szFName, "a.BMP") << "and so do its names";
    EXPECT_EQ(title(v), "View Faxes      ; Long a.BMP");
    // Forward goes on from there.
    send(v, CMD_FORWARD);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 60; }, 3000));
}

struct FileForm {
    unsigned greys;
    bool compress;
    bool png = false; // "Save as" a name ending in ".png"
};

class ViewFileForms : public ViewTest, public ::testing::WithParamInterface<FileForm> {};

TEST_P(ViewFileForms, EverySavedFormOpensWithItsPixels)
{
    const FileForm f = GetParam();
    const std::string name = picture(f.png ? "p.png" : "p.BMP", nullptr, 77, 23, f.greys, f.compress);
    Frame* v = openView();
    WINDATA* pvw = data(v);
    StartSlideShow(pvw, dir.path(), {name}, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 77; }, 3000));
    EXPECT_EQ(pvw->usMaxlines, 23);
    EXPECT_EQ(pvw->usColour, f.greys);
    EXPECT_FALSE(v->menu().isEnabled(MENU_SHOW)) << "one file: no Show menu";
    EXPECT_TRUE(v->menu().isEnabled(CMD_DELETE));
    int wrong = 0;
    for (int y = 1; y <= 23; ++y)
        for (int x = 0; x < 77; ++x)
            wrong += pvw->hbm->pixel(x, y) != picture_test::PatternPixel(x, y, f.greys);
    EXPECT_EQ(wrong, 0);
    v->client()->repaint();
}

INSTANTIATE_TEST_SUITE_P(Forms, ViewFileForms,
                         ::testing::Values(FileForm{2, false}, FileForm{2, true}, FileForm{16, false},
                                           FileForm{16, true}, FileForm{256, false}, FileForm{256, true},
                                           FileForm{2, false, true}, FileForm{16, false, true},
                                           FileForm{256, false, true}));

TEST_F(ViewTest, ADamagedPngGetsTheReadersMessageAndThePictureStays)
{
    const std::string a = picture("a.BMP", nullptr, 40, 30);
    const std::string good = picture("good.png", nullptr, 50, 20);
    {
        // The PNG signature, then what no PNG holds; and a good one cut short.
        std::ofstream(dir.file("bad.png"), std::ios::binary) << "\x89PNG\r\n\x1a\nnot a PNG chunk at all";
        const auto bytes = picture_test::ReadFile(dir.file(good));
        std::ofstream(dir.file("cut.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() / 2));
    }
    Frame* v = openView();
    WINDATA* pvw = data(v);
    StartSlideShow(pvw, dir.path(), {a, "bad.png", "cut.png"}, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 40; }, 3000));
    for (const char* name : {"bad.png", "cut.png"}) {
        BoxAnswerer ok(QMessageBox::Ok);
        send(v, CMD_FORWARD);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ok.seen.empty(); }, 3000)) << name;
        EXPECT_EQ(ok.seen[0], "Error reading bitmap: PNG picture data is damaged") << name;
        EXPECT_EQ(pvw->usLinepels, 40) << name;
        EXPECT_STREQ(pvw->szFName, "a.BMP") << name;
    }
}

TEST_F(ViewTest, DroppedPicturesBecomeASlideShow)
{
    const std::string a = picture("a.BMP", nullptr, 40, 30);
    const std::string b = picture("b.bmp", nullptr, 50, 20);
    Frame* v = openView();
    WINDATA* pvw = data(v);
    const std::string c = picture("c.PNG", nullptr, 60, 10);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file(a))),
                  QUrl::fromLocalFile(QString::fromStdString(dir.file("notes.txt"))),
                  QUrl::fromLocalFile(QString::fromStdString(dir.file(b))),
                  QUrl::fromLocalFile(QString::fromStdString(dir.file(c)))});
    // As a file manager drops: the drag enters, then the drop.
    auto dropOn = [&mime](QWidget* target) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    };
    dropOn(v->client());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 40; }, 3000));
    ASSERT_NE(pvw->po, nullptr);
    EXPECT_EQ(pvw->po->ulCount, 3u) << "only the pictures";
    EXPECT_STREQ(pvw->po->afd[2].szFName, "c.PNG");
    EXPECT_EQ(std::string(pvw->szShowPath), dir.path());
    EXPECT_TRUE(v->menu().isEnabled(MENU_SHOW));
    for (const int linepels : {50, 60}) {
        send(v, CMD_FORWARD);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == linepels; }, 3000)) << "the PNG shows";
    }

    // Dropped on the main window: a new viewing window shows them.
    dropOn(frame->client());
    Frame* other = NewViewShowing({v, frame}, 40);
    ASSERT_NE(other, nullptr);
    views.push_back(other);
    EXPECT_EQ(w()->po, nullptr) << "the main window keeps its picture";
}

TEST_F(ViewTest, PicturesNamedOnTheCommandLineOpenTogetherInOneViewingWindow)
{
    const std::string a = picture("a.BMP", "FAX on 2026-12-16 at 14-05.BMP", 40, 30);
    const std::string b = picture("b.png", nullptr, 50, 20);
    std::ofstream(dir.file("notes.txt")) << "not a picture";
    ::testing::internal::CaptureStderr();
    const std::size_t handed =
        OpenPicturesAtStart({dir.file(a), dir.file("missing.BMP"), dir.file("notes.txt"), dir.file(b)});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(handed, 2u);
    EXPECT_NE(said.find(dir.file("missing.BMP") + ": No such file or directory"), std::string::npos) << said;
    EXPECT_NE(said.find(dir.file("notes.txt") + ": not shown"), std::string::npos) << said;

    Frame* v = NewViewShowing({frame}, 40);
    ASSERT_NE(v, nullptr);
    views.push_back(v);
    WINDATA* pvw = data(v);
    EXPECT_EQ(pvw->po->ulCount, 2u);
    EXPECT_EQ(std::string(pvw->szShowPath), dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return title(v) == "View Faxes      ; FAX on 2026-12-16 at 14-05.BMP"; }, 3000))
        << title(v).toStdString();
    EXPECT_TRUE(v->menu().isEnabled(MENU_SHOW));
    send(v, CMD_FORWARD);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 50; }, 3000));

    // Nothing that exists: no window.
    auto frames = [] {
        const QWidgetList all = QApplication::topLevelWidgets();
        return std::count_if(all.cbegin(), all.cend(),
                             [](QWidget* w) { return qobject_cast<Frame*>(w) && w->isVisible(); });
    };
    const auto before = frames();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OpenPicturesAtStart({dir.file("missing.BMP")}), 0u);
    ::testing::internal::GetCapturedStderr();
    settle();
    EXPECT_EQ(frames(), before);
}

TEST_F(ViewTest, TurningThePictureWhileItRepaintsAndStepsArrive)
{
    const std::string a = picture("a.BMP", nullptr, 301, 203, 256);
    const std::string b = picture("b.BMP", nullptr, 64, 64, 256);
    Frame* v = openView();
    WINDATA* pvw = data(v);
    StartSlideShow(pvw, dir.path(), {a, b}, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 301; }, 3000));
    send(v, CMD_PAUSE);
    auto repaintUntilReady = [&] {
        while (!v->menu().bar()->isEnabled()) {
            v->client()->repaint();
            QCoreApplication::processEvents();
        }
    };
    // Four quarter turns on the worker while the window repaints.
    for (int turn = 0; turn < 4; ++turn) {
        DoCommand(pvw, CMD_ROTATE90);
        repaintUntilReady();
    }
    ASSERT_EQ(pvw->usLinepels, 301);
    ASSERT_EQ(pvw->usMaxlines, 203);
    int wrong = 0;
    for (int y = 1; y <= 203; ++y)
        for (int x = 0; x < 301; ++x)
            wrong += pvw->hbm->pixel(x, y) != picture_test::PatternPixel(x, y, 256);
    EXPECT_EQ(wrong, 0);

    // A step arriving during a job waits for the job's reply.
    DoCommand(pvw, CMD_ROTATE90);
    pvw->po->usSeconds = 0; // this step moves on
    platform::send(v->hwnd(), WM_SLIDE_STEP);
    EXPECT_STREQ(pvw->szFName, "a.BMP");
    repaintUntilReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::string(pvw->szFName) == "b.BMP"; }, 3000));
    EXPECT_FALSE(isTimerRunning(v->hwnd(), TIMER_SLIDE)) << "still paused";

    // A close asked for during a job waits for its reply.
    DoCommand(pvw, CMD_ROTATE90);
    const Hwnd h = v->hwnd();
    platform::send(h, WM_CLOSE);
    EXPECT_NE(platform::frameOf(h), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([h] { return platform::frameOf(h) == nullptr; }, 5000));
    views.back() = nullptr;
}

} // namespace
