// The background worker's job and reply protocol and its part in shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "picture/picturestrings.h"
#include "picture/worker.h"
#include "picture_fixtures.h"
#include "records/globals.h"
#include "records/messages.h"

namespace {

using namespace picture_test;

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override { ps = &settings; }
    void TearDown() override
    {
        ps = nullptr;
        pwsave = nullptr;
    }
    static bool isCommand(const Posted& p, std::uint32_t command)
    {
        return p.msg == platform::WM_COMMAND && p.mp1 == command && p.hwnd == 77;
    }

    SAVDATA settings{};
    ScratchDir dir;
    RecordingPoster poster;
    std::vector<std::string> events; // written on the worker thread only
};

TEST_F(WorkerTest, EachJobIsAnsweredThenShutdownWaitsForTheThreads)
{
    PictureWindow pic(40, 6, 16, dir.path());
    pwsave = &pic.w; // the main window: jobs take the reception exclusion
    std::strcpy(pic.w.szFName, "FAX on 2026-12-16 at 14-05.BMP");
    std::strcpy(pic.w.szLongFName, pic.w.szFName);
    pic.w.hwndInfo = 9;

    WorkerHooks hooks;
    hooks.poster = &poster;
    hooks.beep = [&](unsigned hz, unsigned ms) {
        // The reply is out before the beep starts.
        const auto seen = poster.seen();
        events.push_back("beep " + std::to_string(hz) + " " + std::to_string(ms) + " after " +
                         std::to_string(isCommand(seen.back(), CMD_SAVE_DONE)));
    };
    hooks.print = [&](WINDATA* pvw) { events.push_back(pvw == &pic.w ? "print" : "print?"); };
    hooks.joinProcess = [&] { events.push_back("join process " + std::to_string(poster.seen().size())); };
    hooks.joinInfo = [&] { events.push_back("join info " + std::to_string(poster.seen().size())); };
    StartBackgroundWorker(hooks);
    ASSERT_NE(hwndBackground, 0u);

    const int before = pic.w.hbm->pixel(0, 1);
    const auto mp1 = platform::fromPtr(&pic.w);
    platform::post(hwndBackground, WM_JOB_SAVE, mp1);
    platform::post(hwndBackground, WM_JOB_PRINT, mp1);
    platform::post(hwndBackground, WM_JOB_ROTATE180, mp1);
    platform::post(hwndBackground, WM_JOB_ROTATE90, mp1);
    platform::post(hwndBackground, WM_JOB_SHUTDOWN, mp1);
    const auto seen = poster.waitFor(5);
    JoinBackgroundWorker();
    EXPECT_EQ(hwndBackground, 0u);

    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(isCommand(seen[0], CMD_SAVE_DONE));
    EXPECT_TRUE(isCommand(seen[1], CMD_PRINT_DONE));
    EXPECT_TRUE(isCommand(seen[2], CMD_ROTATE180_DONE));
    EXPECT_TRUE(isCommand(seen[3], CMD_ROTATE90_DONE));
    EXPECT_EQ(seen[4].msg, WM_SHUTDOWN_DONE);
    EXPECT_EQ(seen[4].hwnd, 77u);
    // WM_SHUTDOWN_DONE only after both threads were waited for.
    EXPECT_EQ(events, (std::vector<std::string>{"beep 1380 1000 after 1", "print", "join process 4", "join info 4"}));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"FAX on 2026-12-16 at 14-05.BMP"});
    // Turned by 180 then 90: 6 wide, 40 high; the old bottom-left pixel went
    // to the top-right, then to (5, 1).
    EXPECT_EQ(pic.w.usLinepels, 6);
    EXPECT_EQ(pic.w.usMaxlines, 40);
    EXPECT_EQ(pic.w.hbm->pixel(5, 1), before);
}

TEST_F(WorkerTest, AFailedSaveIsStillAnsweredAndAClosedSpectrumIsNotWaitedFor)
{
    PictureWindow pic(40, 6, 16, dir.file("missing/KORVEX"));
    std::strcpy(pic.w.szFName, "a.BMP");
    std::strcpy(pic.w.szLongFName, "a.BMP");
    std::atomic<int> infoJoins{0};
    WorkerHooks hooks;
    hooks.poster = &poster;
    hooks.joinInfo = [&] { ++infoJoins; };
    StartBackgroundWorker(hooks);
    platform::post(hwndBackground, WM_JOB_SAVE, platform::fromPtr(&pic.w));
    platform::post(hwndBackground, WM_JOB_SHUTDOWN, platform::fromPtr(&pic.w));
    const auto seen = poster.waitFor(3);
    JoinBackgroundWorker();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].msg, WM_SHOW_ERROR);
    EXPECT_EQ(platform::low16(seen[0].mp1), IDS_UNABLE_TO_OPEN);
    EXPECT_TRUE(isCommand(seen[1], CMD_SAVE_DONE));
    EXPECT_EQ(seen[2].msg, WM_SHUTDOWN_DONE);
    EXPECT_EQ(infoJoins, 0);
}

} // namespace
