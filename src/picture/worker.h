// The background worker: an object window on an idle-priority thread that
// saves, prints and turns pictures one job at a time, and takes part in the
// orderly shutdown. Jobs are posted to hwndBackground with mp1 = the
// requesting window's WINDATA*; each is answered by a message posted to that
// window's hwndMain, also when the job failed:
//
//   WM_JOB_SAVE      WriteBmp(szFName, -, long name if different)  WM_COMMAND CMD_SAVE_DONE,
//                    then the beep (1380 Hz, 1000 ms)
//   WM_JOB_PRINT     hooks.print(pvw)                              WM_COMMAND CMD_PRINT_DONE
//   WM_JOB_ROTATE180 RotatePicture180(pvw)                         WM_COMMAND CMD_ROTATE180_DONE
//   WM_JOB_ROTATE90  RotatePicture90(pvw)                          WM_COMMAND CMD_ROTATE90_DONE
//   WM_JOB_SHUTDOWN  hooks.joinProcess(); hooks.joinInfo() when pvw->hwndInfo is set;
//                    the worker's loop ends; WM_SHUTDOWN_DONE to hwndMain
//
// Every job holds PictureExclusion(pvw) while it reads or changes the window's
// bitmap (the reception exclusion for the main window), as painting does.
#pragma once

#include <functional>
#include <string>

#include "picture/bmpwrite.h"
#include "platform/messaging.h"
#include "records/windata.h"

struct WorkerHooks {
    // PrintFax for the window, run on the worker thread. None: nothing printed.
    std::function<void(WINDATA*)> print;
    // A tone of hz for ms milliseconds; returns when it has sounded.
    std::function<void(unsigned hz, unsigned ms)> beep;
    // Wait until the sound-processing thread has ended.
    std::function<void()> joinProcess;
    // Wait until the spectrum window's thread has ended.
    std::function<void()> joinInfo;
    // After each Save, on the worker thread before the reply: the path the
    // picture was stored under, empty when it could not be stored.
    std::function<void(WINDATA*, const StoredPicture&)> saved;
    // Where replies and errors go; none: the window registry's poster.
    platform::Poster* poster = nullptr;
};

// Starts the worker and returns once its object window exists and
// hwndBackground is set.
void StartBackgroundWorker(const WorkerHooks& hooks);

// Waits for the worker's thread to end (after WM_JOB_SHUTDOWN) and clears
// hwndBackground.
void JoinBackgroundWorker();

// The worker's window procedure.
platform::MResult BackgroundClient(platform::Hwnd hwnd, std::uint32_t msg, platform::MParam mp1, platform::MParam mp2);
