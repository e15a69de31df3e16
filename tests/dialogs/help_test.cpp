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
        // The help window belongs to the modal dialog, so it can be used.
        EXPECT_TRUE(d->findChild<HelpWindow*>());
        d->accept();
    };
    dialog.exec();
    EXPECT_EQ(watcher.dialogs.size(), 1u);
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
    QTest::qWait(50); // nothing to wait for: nothing must happen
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

    // Looked up in the data folder, not the current directory.
    platform::setDataFolder(QString::fromStdString(::testing::TempDir()));
    PlayHelpSound(w());
    ASSERT_EQ(watcher.boxes.size(), 2u);
    EXPECT_EQ(watcher.boxes[1].text, "Maybe CRICKET.WAV is missing.");
    EXPECT_EQ(watcher.boxes[1].icon, QMessageBox::Critical);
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
