// A main window (as the window tests make it) with viewing windows beside
// it, pictures written by the program's own writer into a scratch directory,
// and an answerer for the message boxes a step or Delete puts up.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <string>
#include <vector>

#include "../e2e/window_fixture.h"
#include "../picture/picture_fixtures.h"
#include "shell/viewwindow.h"
#include "picture/bmpwrite.h"
#include "platform/datafiles.h"
#include "platform/timer.h"
#include "records/opendata.h"
#include "shell/mainwindow.h"

// Answers every message box shown with `button` while it lives, and keeps
// "caption: text" of each.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            QMessageBox* box = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                    box = b;
            if (!box)
                return;
            seen.push_back((box->windowTitle() + ": " + box->text()).toStdString());
            box->button(button)->click();
        });
        timer_.start(5);
    }
    std::vector<std::string> seen;

private:
    QTimer timer_;
};

class ViewTest : public MainWindowTest {
protected:
    picture_test::ScratchDir dir;
    std::vector<platform::Frame*> views;

    void SetUp() override
    {
        QSettings("KORVANEL", "KORVANEL").remove("OPEN");
        platform::setDataFolder(KORVANEL_STAGED_DATA); // the help panels
        // A main window of an earlier test ended "the program" with exit(),
        // after which every nested loop (a message box's) returns at once;
        // a run of the application's own loop clears that.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        for (platform::Frame* v : views)
            closeView(v);
        MainWindowTest::TearDown();
    }

    // A picture written as the program writes it; returns its file name.
    std::string picture(const std::string& name, const char* longName, int width = 40, int height = 30,
                        unsigned greys = 16, bool compress = false)
    {
        picture_test::PictureWindow pic(width, height, greys, dir.path());
        picture_test::RecordingPoster poster;
        const std::uint32_t keep = ps->fCompress;
        ps->fCompress = compress ? 1 : 0;
        WriteBmp(nullptr, dir.file(name).c_str(), longName, &pic.w, poster);
        ps->fCompress = keep;
        return name;
    }

    platform::Frame* openView()
    {
        platform::Frame* v = CreateViewingWindow();
        views.push_back(v);
        const platform::Hwnd h = v->hwnd();
        EXPECT_TRUE(QTest::qWaitFor([h] { return WindowData(h) && WindowData(h)->hbm; }, 5000)) << "no New";
        return v;
    }
    void closeView(platform::Frame*& v)
    {
        if (!v)
            return;
        const platform::Hwnd h = v->hwnd();
        platform::post(h, platform::WM_CLOSE);
        EXPECT_TRUE(QTest::qWaitFor([h] { return platform::frameOf(h) == nullptr; }, 5000)) << "not closed";
        v = nullptr;
    }
    static WINDATA* data(platform::Frame* v) { return WindowData(v->hwnd()); }
    // Posts a command to the window and waits until its queue has run.
    static void send(platform::Frame* v, std::uint32_t cmd)
    {
        platform::post(v->hwnd(), platform::WM_COMMAND, cmd, 0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};
