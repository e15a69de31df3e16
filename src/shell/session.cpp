#include "shell/session.h"

#include <atomic>

#include "platform/messaging.h"
#include "records/globals.h"
#include "shell/mainwindow.h"
#include "records/messages.h"

using namespace platform;

Session& CurrentSession()
{
    static Session s;
    return s;
}

namespace {
std::atomic<bool> runFailed{false};
} // namespace

void NoteRunFailure()
{
    runFailed = true;
}

bool RunFailed()
{
    return runFailed;
}

void OnInputEnded(WINDATA* pvw)
{
    Session& s = CurrentSession();
    s.inputEnded = true;
    const bool wasAuto = pvw->fAuto != 0;
    // Stop ends automatic mode, the picture in progress and the recording.
    if (pvw->fRecording)
        DoCommand(pvw, CMD_STOP);
    // A picture received unattended is kept: it is saved before the end.
    if (!s.saveRequested && pvw->fPicyStarted && !pvw->fSaveDone && (wasAuto || s.exitAtEnd)) {
        s.saveRequested = true;
        post(pvw->hwndMain, WM_COMMAND, CMD_SAVE, 0);
    }
    if (!s.saveRequested)
        CloseIfRunIsOver(pvw);
}

void CloseIfRunIsOver(WINDATA* pvw)
{
    const Session& s = CurrentSession();
    if (s.exitAtEnd && s.inputEnded && !s.saveRequested)
        post(pvw->hwndMain, WM_CLOSE);
}
