// The one rule for every picture window: a worker job turning a viewing
// window's picture never frees or replaces the bitmap while the window's
// painting reads it. The painter here reads as the paint handler does, under
// PictureExclusion; run under ThreadSanitizer or AddressSanitizer, a job that
// broke the rule shows as a race or a use after free, and in any build as a
// bitmap whose size disagrees with the window's geometry.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "../picture/picture_fixtures.h"
#include "picture/worker.h"
#include "records/globals.h"
#include "records/messages.h"

namespace {

using namespace picture_test;

TEST(PictureLock, QuarterTurnsOfAViewingWindowWhileItRepaints)
{
    SAVDATA settings{};
    ps = &settings;
    WINDATA mainWindow;
    pwsave = &mainWindow; // the picture below is a viewing window's
    PictureWindow pic(203, 101, 256);
    RecordingPoster poster;
    WorkerHooks hooks;
    hooks.poster = &poster;
    StartBackgroundWorker(hooks);

    std::atomic<bool> done{false};
    long reads = 0, mismatches = 0;
    // The turns begin once the painter paints: eight turns can be over before
    // a thread just started runs at all.
    std::promise<void> painting;
    std::thread painter([&] {
        while (!done) {
            {
                const std::lock_guard lock(PictureExclusion(&pic.w));
                const platform::Bitmap& bm = *pic.w.hbm;
                if (bm.width() != pic.w.usLinepels || bm.height() != 2 * pic.w.usMaxlines + 1)
                    ++mismatches;
                long sum = 0;
                for (int y = 0; y < bm.height(); y += 7)
                    sum += bm.row(y)[0];
                reads += sum >= 0;
            }
            if (reads == 1)
                painting.set_value();
        }
    });
    painting.get_future().wait();
    constexpr int kTurns = 8;
    for (int i = 0; i < kTurns; ++i)
        platform::post(hwndBackground, WM_JOB_ROTATE90, platform::fromPtr(&pic.w));
    platform::post(hwndBackground, WM_JOB_SHUTDOWN, platform::fromPtr(&pic.w));
    poster.waitFor(kTurns + 1);
    done = true;
    painter.join();
    JoinBackgroundWorker();
    pwsave = nullptr;
    ps = nullptr;

    EXPECT_GT(reads, 0);
    EXPECT_EQ(mismatches, 0);
    ASSERT_EQ(pic.w.usLinepels, 203);
    int wrong = 0;
    for (int y = 1; y <= 101; ++y)
        for (int x = 0; x < 203; ++x)
            wrong += pic.w.hbm->pixel(x, y) != PatternPixel(x, y, 256);
    EXPECT_EQ(wrong, 0) << "eight quarter turns give back the picture";
}

} // namespace
