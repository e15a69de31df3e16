// The help window: panels by number for menu items, windows and dialog
// controls; a missing help folder; the sample sound; the product
// information box.
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "../e2e/window_fixture.h"
#include "dialogs/about.h"
#include "dialogs/help.h"
#include "dialogs/helpsound.h"
#include "dialogs/helptables.h"
#include "dialogs/helpwindow.h"
#include "modal_watcher.h"
#include "platform/audio/playback.h"
#include "platform/datafiles.h"
#include "shell/mainwindow.h"

namespace {

// A window made as the program makes it, with the help from the build's data
// folder.
class HelpTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        AllowModalLoops();
        platform::setDataFolder(KORVANEL_STAGED_DATA);
        SetHelpFolder("");
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        for (platform::Frame* v : views)
            platform::post(v->hwnd(), platform::WM_CLOSE);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return std::all_of(views.begin(), views.end(), [](auto& v) { return v.isNull(); }); }));
        MainWindowTest::TearDown();
    }

    // Opens a viewing window and returns its record.
    WINDATA* openView()
    {
        const auto before = QApplication::topLevelWidgets();
        platform::post(hwndsave, platform::WM_COMMAND, CMD_CREATE_VIEW, 0);
        platform::Frame* view = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<platform::Frame*>(w); f && f != frame && !before.contains(w))
                    view = f;
            return view && WindowData(view->hwnd()) && WindowData(view->hwnd())->hbm;
        }));
        views.push_back(view);
        return view ? WindowData(view->hwnd()) : nullptr;
    }

    // F1 while the menu item of `id` is highlighted in the window's menu.
    static void pressF1On(WINDATA* pvw, std::uint32_t id)
    {
        platform::Menu& menu = platform::frameOf(pvw->hwndMain)->menu();
        for (QMenu* m : menu.bar()->findChildren<QMenu*>()) {
            QAction* item = nullptr;
            for (QAction* a : m->actions())
                if (menu.commandOf(a) == id)
                    item = a;
            if (!item)
                continue;
            m->popup(QPoint(0, 0));
            m->setActiveAction(item);
            QTest::keyClick(m, Qt::Key_F1);
            m->hide();
            return;
        }
        FAIL() << "no menu holds " << id;
    }

    // The help window on show, or nullptr.
    static HelpWindow* ShownHelp()
    {
        for (QWidget* tl : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<HelpWindow*>(tl); h && h->isVisible())
                return h;
        return nullptr;
    }
    // Clicks the help window's Contents button, as a user would.
    static void ClickContents(HelpWindow* help)
    {
        ASSERT_TRUE(help);
        for (QToolButton* b : help->findChildren<QToolButton*>())
            if (b->text() == "Contents") {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        FAIL() << "no Contents button";
    }

    std::vector<QPointer<platform::Frame>> views;
};

TEST_F(HelpTest, MenuItemsAndGeneralHelpShowTheirPanels)
{
    WINDATA* view = openView();
    ASSERT_TRUE(view);
    struct Case {
        bool inView;
        std::uint32_t item; // F1 on this menu item; 0: General help
        const char* panel;
    } const cases[] = {
        {false, CMD_SET_PARAMETERS, "717"},
        {true, CMD_PAUSE, "721"},
        {false, CMD_PAUSE, "721"},
        {false, CMD_INITIAL_PARAMETERS, "725"}, // the Options item that shares the Image menu's id
        {false, 0, "256"},
        {true, 0, "749"},
        {true, CMD_SKEW, "749"}, // no entry in the viewing window's subtable: its general help
    };
    for (const Case& c : cases) {
        WINDATA* pvw = c.inView ? view : w();
        if (c.item)
            pressF1On(pvw, c.item);
        else
            platform::post(pvw->hwndMain, platform::WM_COMMAND, CMD_GENERAL_HELP, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return HelpPanelShown(pvw) == c.panel; }))
            << "wanted " << c.panel << ", shown " << HelpPanelShown(pvw);
    }
    // Each window has help of its own.
    EXPECT_EQ(HelpPanelShown(view), "749");
    command(CMD_HELP_CONTENTS);
    EXPECT_EQ(HelpPanelShown(w()), "contents");
    command(CMD_USING_HELP);
    EXPECT_EQ(HelpPanelShown(w()), "using");
}

TEST_F(HelpTest, KeysHelpAndLinksBetweenPanels)
{
    command(CMD_GENERAL_HELP);
    auto* help = qobject_cast<HelpWindow*>(QApplication::activeWindow());
    ASSERT_TRUE(help);
    EXPECT_EQ(help->windowTitle(), "Help for Korvanel");
    emit help->browser()->anchorClicked(QUrl("711.html"));
    EXPECT_EQ(HelpPanelShown(w()), "711");
    help->grab().save(QDir(QString::fromStdString(::testing::TempDir())).filePath("korvanel-help.png"));
    help->browser()->backward();
    EXPECT_EQ(HelpPanelShown(w()), "256");
    for (QAction* a : help->menuBar()->findChildren<QAction*>())
        if (a->text() == "&Keys help")
            a->trigger();
    EXPECT_EQ(HelpPanelShown(w()), "257");
}

TEST_F(HelpTest, DialogHelpFollowsTheFocusedControl)
{
    QDialog dialog(frame);
    auto* layout = new QVBoxLayout(&dialog);
    auto* lines = new QComboBox(&dialog); // an editable combination box: its entry field gets the focus
    lines->setEditable(true);
    auto* dots = new QLineEdit(&dialog);
    auto* unlisted = new QLineEdit(&dialog);
    auto* helpButton = new QPushButton("~Help", &dialog);
    for (QWidget* c : {static_cast<QWidget*>(lines), static_cast<QWidget*>(dots), static_cast<QWidget*>(unlisted),
                       static_cast<QWidget*>(helpButton)})
        layout->addWidget(c);
    SetHelpId(lines, 101);
    SetHelpId(dots, 102);
    InstallDialogHelp(&dialog, HELP_PARAMETERS_DIALOG, w(), helpButton);
    EXPECT_EQ(helpButton->focusPolicy(), Qt::NoFocus);

    ModalWatcher watcher;
    watcher.onDialog = [&](QDialog* d) {
        struct Case {
            QWidget* focus;
            const char* panel;
        } const cases[] = {{lines->lineEdit(), "751"}, {dots, "752"}, {unlisted, "750"}};
        for (const Case& c : cases) {
            c.focus->setFocus();
            QTest::keyClick(c.focus, Qt::Key_F1);
            EXPECT_EQ(HelpPanelShown(w()), c.panel);
        }
        dots->setFocus();
        helpButton->click();
        EXPECT_EQ(HelpPanelShown(w()), "752");
        // The modal dialog does not block the help window: it can be used.
        EXPECT_FALSE(d->findChild<HelpWindow*>()) << "the help is not the dialog's to close";
        ClickContents(ShownHelp());
        EXPECT_EQ(HelpPanelShown(w()), "contents");
        d->accept();
    };
    dialog.exec();
    EXPECT_EQ(watcher.dialogs.size(), 1u);
}

// Help asked for in a dialog outlives the dialog: it belongs to the picture
// window. A help window the user has placed stays there; one opened for a
// dialog stands beside it, on the screen.
TEST_F(HelpTest, HelpOutlivesTheDialogThatAskedAndStandsBesideIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect dialogPlace;
    QPointer<HelpWindow> help;
    ModalWatcher watcher;
    watcher.onDialog = [&](QDialog* d) {
        d->move(20, 100);
        QTest::mouseClick(d->findChild<QWidget*>("108"), Qt::LeftButton); // Help
        dialogPlace = d->frameGeometry();
        help = ShownHelp();
        ASSERT_TRUE(help);
        EXPECT_FALSE(HelpPanelShown(w()).empty());
        ClickContents(help); // usable while the dialog is open
        EXPECT_EQ(HelpPanelShown(w()), "contents");
        QTest::mouseClick(d->findChild<QWidget*>("107"), Qt::LeftButton); // Cancel
    };
    command(CMD_SET_PARAMETERS);
    ASSERT_EQ(watcher.dialogs.size(), 1u);
    ASSERT_FALSE(help.isNull()) << "the help window went with the dialog";
    EXPECT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }, 2000));
    EXPECT_EQ(HelpPanelShown(w()), "contents");
    EXPECT_TRUE(screen.contains(help->frameGeometry())) << "off the screen";
    EXPECT_FALSE(help->frameGeometry().intersects(dialogPlace)) << "over the dialog";
    EXPECT_EQ(help->frameGeometry().left(), dialogPlace.right() + 1) << "beside the dialog";

    // Moved aside by the user, it stays there through another dialog.
    help->move(screen.right() + 1 - help->width(), 300);
    const QPoint aside = help->pos();
    watcher.onDialog = [&](QDialog* d) {
        d->move(20, 100);
        QTest::mouseClick(d->findChild<QWidget*>("709"), Qt::LeftButton);
        EXPECT_FALSE(HelpPanelShown(w()).empty());
        EXPECT_FALSE(help->frameGeometry().intersects(d->frameGeometry()));
        QTest::mouseClick(d->findChild<QWidget*>("708"), Qt::LeftButton); // Cancel
    };
    command(CMD_INITIAL_PARAMETERS);
    ASSERT_EQ(watcher.dialogs.size(), 2u);
    ASSERT_FALSE(help.isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }, 2000));
    EXPECT_EQ(help->pos(), aside);
}

TEST(HelpPlace, BesideItsAnchorOnTheScreen)
{
    const QRect screen(0, 0, 1280, 900);
    const QSize preferred(620, 680);
    struct Case {
        const char* what;
        QRect anchor;
        QRect place;
    } const cases[] = {
        {"room on the right", QRect(100, 200, 300, 400), QRect(400, 200, 620, 680)},
        {"narrower on the right", QRect(500, 100, 330, 400), QRect(830, 100, 450, 680)},
        {"on the left", QRect(900, 50, 300, 400), QRect(280, 50, 620, 680)},
        {"low anchor: raised to fit", QRect(100, 600, 300, 200), QRect(400, 220, 620, 680)},
        {"no room: at the right edge", QRect(0, 0, 1280, 900), QRect(660, 0, 620, 680)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpPlace(preferred, c.anchor, screen), c.place) << c.what;
}

// Without its help folder every window says so once and its help does nothing.
class MissingHelpTest : public HelpTest {
protected:
    void SetUp() override
    {
        empty = QDir(QString::fromStdString(::testing::TempDir())).filePath("no-help");
        QDir().mkpath(empty);
        AllowModalLoops();
        watcher = std::make_unique<ModalWatcher>();
        platform::setDataFolder(KORVANEL_STAGED_DATA);
        SetHelpFolder(empty.toStdString());
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        HelpTest::TearDown();
        SetHelpFolder("");
    }
    QString empty;
    std::unique_ptr<ModalWatcher> watcher;
};

TEST_F(MissingHelpTest, SaysSoOncePerWindowAndHelpDoesNothing)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher->count("Cannot create help instance") == 1; }));
    WINDATA* view = openView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher->count("Cannot create help instance") == 2; }));
    EXPECT_EQ(watcher->boxes.front().title, "Initialization Error");
    for (WINDATA* pvw : {w(), view}) {
        EXPECT_EQ(pvw->fHelpEnabled, 0u);
        for (std::uint32_t cmd : {CMD_GENERAL_HELP, CMD_HELP_CONTENTS, CMD_USING_HELP})
            platform::post(pvw->hwndMain, platform::WM_COMMAND, cmd, 0);
        pressF1On(pvw, CMD_OPEN);
    }
    drainPosted(); // the commands and keys handled: nothing must have followed
    for (QWidget* tl : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<HelpWindow*>(tl) && tl->isVisible());
    EXPECT_EQ(watcher->boxes.size(), 2u);
}

// The sample sound goes to a playback device that records into a file.
class SampleSoundTest : public HelpTest {
protected:
    void SetUp() override
    {
        HelpTest::SetUp();
        played = QDir(QString::fromStdString(::testing::TempDir())).filePath("played.raw").toStdString();
        std::filesystem::remove(played);
        platform::audio::setPlaybackDevice("file:FILE=" + played + ",FORMAT=raw");
    }
    void TearDown() override
    {
        platform::audio::setPlaybackDevice("default");
        platform::setDataFolder(KORVANEL_STAGED_DATA);
        HelpTest::TearDown();
    }
    std::uintmax_t playedBytes() const
    {
        platform::audio::waitPlaybackIdle();
        std::error_code ec;
        const auto n = std::filesystem::file_size(played, ec);
        return ec ? 0 : n;
    }
    std::string played;
};

TEST_F(SampleSoundTest, PlaysUnlessRecordingOrMissing)
{
    ModalWatcher watcher;
    fRecording = true;
    platform::post(hwndsave, HM_INFORM, 1, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.boxes.size() == 1; }));
    fRecording = false;
    EXPECT_EQ(watcher.boxes[0].title, "CANNOT PLAY SOUND");
    EXPECT_EQ(watcher.boxes[0].text, "Sound card currently recording fax.");
    EXPECT_EQ(watcher.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(playedBytes(), 0u) << "nothing played while recording";

    // Chosen from the help text's link, not recording: it plays.
    command(CMD_GENERAL_HELP);
    auto* help = qobject_cast<HelpWindow*>(QApplication::activeWindow());
    ASSERT_TRUE(help);
    help->showPanel("732");
    emit help->browser()->anchorClicked(QUrl("inform:1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return playedBytes() > 10000; }));
    EXPECT_EQ(watcher.boxes.size(), 1u);

    // No output device: the box says so, naming the device and the reason.
    platform::audio::setPlaybackDevice("korvanel_no_such_device");
    emit help->browser()->anchorClicked(QUrl("inform:1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.boxes.size() == 2; }));
    EXPECT_EQ(watcher.boxes[1].title, "CANNOT PLAY SOUND");
    EXPECT_TRUE(watcher.boxes[1].text.startsWith("Maybe CRICKET.WAV is missing."))
        << watcher.boxes[1].text.toStdString();
    EXPECT_TRUE(watcher.boxes[1].text.contains("\"korvanel_no_such_device\" cannot be opened ("))
        << watcher.boxes[1].text.toStdString();
    EXPECT_EQ(watcher.boxes[1].icon, QMessageBox::Critical);

    // Looked up in the data folder, not the current directory.
    platform::audio::setPlaybackDevice("file:FILE=" + played + ",FORMAT=raw");
    const QString folder = QString::fromStdString(::testing::TempDir());
    platform::setDataFolder(folder);
    PlayHelpSound(w());
    ASSERT_EQ(watcher.boxes.size(), 3u);
    EXPECT_TRUE(watcher.boxes[2].text.startsWith("Maybe CRICKET.WAV is missing.\n\n" +
                                                 QDir(folder).filePath("CRICKET.WAV") + ": No such file"))
        << watcher.boxes[2].text.toStdString();
    EXPECT_EQ(watcher.boxes[2].icon, QMessageBox::Critical);
}

TEST_F(HelpTest, ProductInformationIsCentredOnTheDesktop)
{
    frame->move(3, 5);
    std::unique_ptr<QDialog> box(MakeProductInformation(w()));
    box->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(box->frameGeometry().center().x(), desk.center().x(), 1);
    EXPECT_NEAR(box->frameGeometry().center().y(), desk.center().y(), 1);
    auto* name = box->findChild<QLabel*>("name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "KORVANEL");
    EXPECT_EQ(name->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(box->findChild<QLabel*>("version")->text(), QString("Version ") + KORVANEL_VERSION);
    EXPECT_FALSE(box->findChild<QLabel*>("icon")->pixmap().isNull());
    box->grab().save(QDir(QString::fromStdString(::testing::TempDir())).filePath("korvanel-about.png"));
}

} // namespace
