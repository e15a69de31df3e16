// "Open Korvanel Faxes" on a directory tree made by the test, driven through
// its widgets: the boxes at depth and at the root, the "long | file"
// entries, entries that the displayed text could not name, the working
// directory left alone, Open with none, one and three files, the directory
// list dropping open, a directory that vanished, the delay, and help by the
// focused control.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "dialogs/dirlist.h"
#include "dialogs/help.h"
#include "dialogs/opendialog.h"
#include "picture/longname.h"
#include "view_fixture.h"
#include "shell/commands.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

class OpenDialogTest : public ViewTest {
protected:
    std::string deep;
    Frame* v = nullptr;

    void SetUp() override
    {
        ViewTest::SetUp();
        deep = dir.path() + "/MAPS/2024";
        fs::create_directories(deep + "/sub1");
        fs::create_directories(deep + "/sub2/deeper");
        fs::create_directories(deep + "/.cache");
        v = openView();
        std::snprintf(data(v)->szShowPath, sizeof data(v)->szShowPath, "%s", deep.c_str());
    }

    std::string picture(const std::string& name, const char* longName, int width = 40)
    {
        picture_test::PictureWindow pic(width, 10, 16, deep);
        picture_test::RecordingPoster poster;
        WriteBmp(nullptr, (deep + "/" + name).c_str(), longName, &pic.w, poster);
        return name;
    }

    template <typename T> static T* control(QWidget* d, int id) { return d->findChild<T*>(QString::number(id)); }
    static QStringList items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    static QStringList items(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static void select(QListWidget* list, std::initializer_list<int> rows)
    {
        for (int r : rows)
            list->item(r)->setSelected(true);
    }
};

TEST_F(OpenDialogTest, BoxesAtDepthAndAtTheRootWithoutChangingTheWorkingDirectory)
{
    const QString cwd = QDir::currentPath();
    OpenDialog d(data(v), v);
    auto* drives = control<QComboBox>(&d, DID_DRIVES);
    auto* dirs = control<QComboBox>(&d, DID_DIRS);
    QStringList want;
    for (const std::string& m : BrowsableMounts())
        want << QString::fromStdString(m);
    if (!want.contains(QString::fromStdString(MountOf(deep, BrowsableMounts()))))
        want << QString::fromStdString(MountOf(deep, BrowsableMounts()));
    EXPECT_EQ(items(drives), want);
    EXPECT_EQ(drives->currentText().toStdString(), MountOf(deep, BrowsableMounts()));

    QStringList chain;
    for (fs::path p = deep; p != p.root_path(); p = p.parent_path())
        chain.prepend(QString::fromStdString(p.string()));
    chain.prepend("/");
    const QStringList got = items(dirs);
    EXPECT_EQ(got.mid(0, chain.size()), chain);
    EXPECT_EQ(dirs->currentText().toStdString(), deep);
    EXPECT_EQ(got.mid(chain.size()),
              QStringList({QString::fromStdString(deep + "/sub1"), QString::fromStdString(deep + "/sub2")}))
        << "subdirectories by full path, no hidden ones, no . or ..";

    // The root: "/" selected, followed by its subdirectories; the list drops open.
    dirs->setCurrentIndex(0);
    EXPECT_EQ(d.workingPath(), "/");
    EXPECT_EQ(dirs->itemText(0), "/");
    EXPECT_EQ(dirs->currentIndex(), 0);
    EXPECT_TRUE(items(dirs).contains("/tmp"));
    EXPECT_TRUE(dirs->view()->isVisible());
    dirs->hidePopup();
    EXPECT_EQ(QDir::currentPath(), cwd) << "the process's current directory never changes";
}

TEST_F(OpenDialogTest, EntriesNameTheFileWhateverTheirTextHolds)
{
    const std::string longest(250, 'L');
    picture("FAX00001.BMP", "FAX on 2024-03-07 at 09-00.BMP", 41);
    picture("plain.BMP", nullptr, 42);
    picture("same.BMP", "same.BMP", 43);
    picture("pipe.BMP", "chart | with a bar", 44);
    picture("long.BMP", longest.c_str(), 45);
    picture("Wetterkarte Ägäis 天気図.BMP", nullptr, 46);
    OpenDialog d(data(v), v);
    auto* files = control<QListWidget>(&d, DID_FILES);
    const QStringList texts = items(files);
    EXPECT_TRUE(texts.contains("FAX on 2024-03-07 at 09-00.BMP | FAX00001.BMP"));
    EXPECT_TRUE(texts.contains("plain.BMP"));
    EXPECT_TRUE(texts.contains("same.BMP")) << "a long name equal to the file name is not repeated";
    EXPECT_TRUE(texts.contains("chart | with a bar | pipe.BMP"));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Wetterkarte Ägäis 天気図.BMP")));
    // Scrolled to its end: the last entry is in view.
    EXPECT_TRUE(files->viewport()->rect().intersects(files->visualItemRect(files->item(files->count() - 1))));

    for (int i = 0; i < files->count(); ++i)
        files->item(i)->setSelected(true);
    control<QPushButton>(&d, DID_OPEN)->click();
    ASSERT_EQ(d.result(), DID_OPEN);
    WINDATA* pvw = data(v);
    StartChosenShow(pvw, d.choice());
    ASSERT_NE(pvw->po, nullptr);
    std::set<std::string> names;
    for (const FILEDATA& f : pvw->po->afd)
        names.insert(f.szFName);
    EXPECT_EQ(names, (std::set<std::string>{"FAX00001.BMP", "plain.BMP", "same.BMP", "pipe.BMP", "long.BMP",
                                            "Wetterkarte Ägäis 天気図.BMP"}));
    // Every one of them opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->po->ulShown == 1; }, 3000));
    send(v, CMD_PAUSE);
    std::set<int> widths{pvw->usLinepels};
    for (std::uint32_t i = 2; i <= pvw->po->ulCount; ++i) {
        send(v, CMD_FORWARD);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->po->ulShown == i; }, 3000)) << i;
        widths.insert(pvw->usLinepels);
    }
    EXPECT_EQ(widths, (std::set<int>{41, 42, 43, 44, 45, 46}));
}

TEST_F(OpenDialogTest, OpenWithNoneLeavesTheShowAloneWithOneOrThreeStartsOne)
{
    picture("a.BMP", nullptr, 41);
    picture("b.BMP", nullptr, 42);
    picture("c.BMP", nullptr, 43);
    WINDATA* pvw = data(v);
    {
        OpenDialog d(pvw, v);
        select(control<QListWidget>(&d, DID_FILES), {0});
        control<QPushButton>(&d, DID_OPEN)->click();
        EXPECT_EQ(d.result(), DID_OPEN);
        StartChosenShow(pvw, d.choice());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->usLinepels == 41; }, 3000));
    EXPECT_TRUE(v->menu().isEnabled(CMD_DELETE));
    EXPECT_FALSE(v->menu().isEnabled(MENU_SHOW)) << "one file: no Show menu";
    const OPENDATA* running = pvw->po;
    {
        OpenDialog d(pvw, v);
        control<QPushButton>(&d, DID_OPEN)->click();
        EXPECT_EQ(d.result(), DID_CANCEL);
        EXPECT_TRUE(d.choice().names.empty());
    }
    EXPECT_EQ(pvw->po, running) << "Open with none selected keeps the running show";
    EXPECT_TRUE(isTimerRunning(v->hwnd(), TIMER_SLIDE));

    // Three through the command, as a user does: Show and Delete enabled.
    QTimer::singleShot(0, [this] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<OpenDialog*>(w); d && d->isVisible()) {
                select(control<QListWidget>(d, DID_FILES), {0, 1, 2});
                control<QPushButton>(d, DID_OPEN)->click();
            }
    });
    DoCommand(pvw, CMD_OPEN);
    ASSERT_NE(pvw->po, nullptr);
    EXPECT_EQ(pvw->po->ulCount, 3u);
    EXPECT_TRUE(v->menu().isEnabled(MENU_SHOW));
    EXPECT_TRUE(v->menu().isEnabled(CMD_DELETE));
    EXPECT_TRUE(v->menu().isEnabled(CMD_SAVE));
    EXPECT_EQ(pvw->fFit_Win, 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pvw->po->ulShown == 1; }, 3000));
    EXPECT_EQ(std::string(pvw->szShowPath), deep);
}

TEST_F(OpenDialogTest, DirectoryListDropsOpenOnlyWhereThereIsMoreBelowAndAVanishedOneGoesHome)
{
    OpenDialog d(data(v), v);
    auto* dirs = control<QComboBox>(&d, DID_DIRS);
    dirs->setCurrentIndex(dirs->findText(QString::fromStdString(deep + "/sub2")));
    EXPECT_EQ(d.workingPath(), deep + "/sub2");
    EXPECT_TRUE(dirs->view()->isVisible()) << "sub2 has a subdirectory";
    dirs->hidePopup();
    dirs->setCurrentIndex(dirs->findText(QString::fromStdString(deep + "/sub2/deeper")));
    EXPECT_EQ(d.workingPath(), deep + "/sub2/deeper");
    EXPECT_FALSE(dirs->view()->isVisible()) << "nothing below";

    dirs->setCurrentIndex(dirs->findText(QString::fromStdString(deep)));
    fs::remove(deep + "/sub1");
    dirs->setCurrentIndex(dirs->findText(QString::fromStdString(deep + "/sub1")));
    EXPECT_EQ(fs::path(d.workingPath()), fs::weakly_canonical(fs::path(gProgPath) / "KORVEX"));
    EXPECT_EQ(dirs->currentText().toStdString(), d.workingPath());
    dirs->hidePopup();
}

TEST_F(OpenDialogTest, DelayIsStoredOnOpenAndANonNumberKeepsTheOldOne)
{
    picture("a.BMP", nullptr);
    struct Row {
        const char* typed;
        std::uint16_t stored;
    };
    for (const Row r : {Row{"10", 10}, Row{"abc", 10}, Row{"70000", 10}, Row{" 0 ", 0}}) {
        OpenDialog d(data(v), v);
        control<QLineEdit>(&d, DID_DELAY)->setText(r.typed);
        select(control<QListWidget>(&d, DID_FILES), {0});
        control<QPushButton>(&d, DID_OPEN)->click();
        StartChosenShow(data(v), d.choice());
        EXPECT_EQ(ps->usDelay, r.stored) << r.typed;
        EXPECT_EQ(data(v)->po->usTime, r.stored) << r.typed;
    }
    OpenDialog d(data(v), v);
    EXPECT_EQ(control<QLineEdit>(&d, DID_DELAY)->text(), "0");
}

TEST_F(OpenDialogTest, HelpShowsThePanelOfTheFocusedControl)
{
    OpenDialog d(data(v), v);
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    std::vector<int> panels;
    for (int id : {DID_DRIVES, DID_DIRS, DID_FILES, DID_DELAY}) {
        d.findChild<QWidget*>(QString::number(id))->setFocus();
        panels.push_back(DialogHelpPanel(&d));
    }
    EXPECT_EQ(panels, (std::vector<int>{761, 762, 763, 764}));
    EXPECT_EQ(control<QPushButton>(&d, DID_HELP)->focusPolicy(), Qt::NoFocus) << "Help takes no focus";
}

} // namespace
