#include "picture/worker.h"

#include <cstring>
#include <future>
#include <memory>
#include <mutex>

#include "picture/bmpwrite.h"
#include "picture/transforms.h"
#include "records/faxdata.h"
#include "records/globals.h"
#include "records/messages.h"

namespace {

constexpr unsigned kSaveBeepHz = 1380;
constexpr unsigned kSaveBeepMs = 1000;

WorkerHooks g_hooks;
std::unique_ptr<platform::ObjectWindow> g_window;
std::promise<void>* g_created = nullptr;

platform::Poster& poster()
{
    return g_hooks.poster ? *g_hooks.poster : platform::windowPoster();
}

void reply(WINDATA* pvw, std::uint32_t command)
{
    poster().post(pvw->hwndMain, platform::WM_COMMAND, command, 0);
}

// Every window's picture is painted on the window thread while a job runs,
// and the main window's is drawn into by the sound-processing thread.
std::unique_lock<std::mutex> exclusionFor(WINDATA* pvw)
{
    return std::unique_lock(PictureExclusion(pvw));
}

void saveJob(WINDATA* pvw)
{
    const bool sameName = std::strcmp(pvw->szFName, pvw->szLongFName) == 0;
    const StoredPicture stored = StorePicture(pvw->szFName, nullptr, sameName ? nullptr : pvw->szLongFName, pvw,
                                              poster(), &PictureExclusion(pvw));
    if (g_hooks.saved)
        g_hooks.saved(pvw, stored);
    reply(pvw, CMD_SAVE_DONE);
    // The window is usable again while the beep sounds; the next job waits for it.
    if (g_hooks.beep)
        g_hooks.beep(kSaveBeepHz, kSaveBeepMs);
}

void shutdownJob(platform::Hwnd self, WINDATA* pvw)
{
    if (g_hooks.joinProcess)
        g_hooks.joinProcess();
    if (pvw->hwndInfo && g_hooks.joinInfo)
        g_hooks.joinInfo();
    platform::post(self, platform::WM_QUIT);
    poster().post(pvw->hwndMain, WM_SHUTDOWN_DONE, 0, 0);
}

} // namespace

platform::MResult BackgroundClient(platform::Hwnd hwnd, std::uint32_t msg, platform::MParam mp1, platform::MParam)
{
    auto* pvw = platform::toPtr<WINDATA>(mp1);
    if (msg != platform::WM_CREATE && !pvw)
        return 0;
    switch (msg) {
    case platform::WM_CREATE:
        hwndBackground = hwnd;
        if (g_created)
            g_created->set_value();
        return 0;
    case WM_JOB_SAVE: saveJob(pvw); return 0;
    case WM_JOB_PRINT:
        if (g_hooks.print)
            g_hooks.print(pvw);
        reply(pvw, CMD_PRINT_DONE);
        return 0;
    case WM_JOB_ROTATE180: {
        auto lock = exclusionFor(pvw);
        RotatePicture180(pvw);
        lock = {};
        reply(pvw, CMD_ROTATE180_DONE);
        return 0;
    }
    case WM_JOB_ROTATE90: {
        auto lock = exclusionFor(pvw);
        Rotate90Degrees(pvw);
        lock = {};
        reply(pvw, CMD_ROTATE90_DONE);
        return 0;
    }
    case WM_JOB_SHUTDOWN: shutdownJob(hwnd, pvw); return 0;
    default: return 0;
    }
}

void StartBackgroundWorker(const WorkerHooks& hooks)
{
    g_hooks = hooks;
    std::promise<void> created;
    g_created = &created;
    g_window = std::make_unique<platform::ObjectWindow>(&BackgroundClient, platform::ThreadPriority::Idle);
    created.get_future().wait();
    g_created = nullptr;
}

void JoinBackgroundWorker()
{
    if (g_window) {
        g_window->join();
        g_window.reset();
    }
    hwndBackground = 0;
}
