// A main window made as the program makes it, on the test's thread, with
// standard input replaced by a pipe the test controls: recordings start and
// stay open without a sound card.
#pragma once

#include <QCoreApplication>
#include <QScrollBar>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include "platform/audio/input.h"
#include "platform/datafiles.h"
#include "platform/messaging.h"
#include "platform/window.h"
#include "records/globals.h"
#include "shell/menus.h"
#include "records/messages.h"
#include "run/session.h"
#include "shell/mainwindow.h"

class MainWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<SAVDATA> settings = std::make_unique<SAVDATA>();
    std::unique_ptr<FAXDATA> fax = std::make_unique<FAXDATA>();
    platform::Frame* frame = nullptr;
    int pipeFds[2] = {-1, -1};
    std::uint16_t maxLines = 2000;
    bool keepSettings = false; // the test set them up itself
    bool primeSilence = true;  // raw silence in the pipe, so that opening it never waits
    bool firstRun = false;     // the settings were just made from defaults
    bool unattended = false;   // nobody answers a dialog

    void SetUp() override
    {
        if (!keepSettings)
            SetDefaultSettings(*settings);
        settings->usMaxlines = maxLines;
        settings->fMonitor = 0;
        ps = settings.get();
        px = fax.get();
        std::snprintf(gProgPath, sizeof gProgPath, "%s", ::testing::TempDir().c_str());
        ASSERT_EQ(::pipe(pipeFds), 0);
        const unsigned char silence[4] = {0x80, 0x80, 0x80, 0x80};
        if (primeSilence)
            ASSERT_EQ(::write(pipeFds[1], silence, 4), 4);
        platform::audio::InputConfig in;
        in.kind = platform::audio::InputKind::Stdin;
        in.stdinFd = pipeFds[0];
        in.rawFormat = platform::audio::AudioFormat{22050, 8};
        platform::audio::setInput(in);
        // An earlier test's orderly end asked the application to quit, which
        // makes every later modal loop (a dialog's exec) return at once; a
        // main loop that runs and ends clears that.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        // The help panels of the build, unless the test chose its own folder.
        platform::setDataFolder(KORVANEL_STAGED_DATA);
        CurrentSession() = Session{};
        CurrentSession().fileInput = true;
        CurrentSession().unattended = unattended;
        fInit = firstRun;
        frame = platform::createFrame("Korvanel        ", MainMenuTable(), &MainWindowProc);
        frame->resize(640, 480);
        frame->show();
        ASSERT_TRUE(QTest::qWaitFor([] { return pwsave && pwsave->hbm; }, 5000)) << "no first New";
        settle();
    }

    void TearDown() override
    {
        platform::post(hwndsave, platform::WM_CLOSE);
        EXPECT_TRUE(QTest::qWaitFor([] { return pwsave == nullptr; }, 10000)) << "no orderly end";
        delete frame;
        hwndsave = 0;
        ::close(pipeFds[0]);
        if (pipeFds[1] >= 0)
            ::close(pipeFds[1]);
        ps = nullptr;
        px = nullptr;
    }

    WINDATA* w() const { return pwsave; }
    platform::Menu& menu() const { return frame->menu(); }
    void command(std::uint32_t id)
    {
        platform::post(hwndsave, platform::WM_COMMAND, id, 0);
        settle();
    }
    // Handles every message and paint request posted so far.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void expectMenu(std::initializer_list<std::uint32_t> enabled, std::initializer_list<std::uint32_t> disabled,
                    const char* after)
    {
        for (auto id : enabled)
            EXPECT_TRUE(menu().isEnabled(id)) << id << " enabled after " << after;
        for (auto id : disabled)
            EXPECT_FALSE(menu().isEnabled(id)) << id << " disabled after " << after;
    }
};
