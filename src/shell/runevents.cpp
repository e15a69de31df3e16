#include "shell/runevents.h"

#include "platform/audio/input.h"
#include "platform/messaging.h"
#include "reception/timing.h"
#include "records/errorbox.h"
#include "records/globals.h"
#include "records/messages.h"
#include "records/strings.h"
#include "run/capture.h"
#include "run/runinput.h"
#include "run/session.h"
#include "shell/commands.h"

using namespace platform;

void OnInputEnded(WINDATA* pvw)
{
    Session& s = CurrentSession();
    s.inputEnded = true;
    const bool wasAuto = pvw->fAuto != 0;
    // Stop ends automatic mode, the picture in progress and the recording.
    if (pvw->fRecording)
        DoCommand(pvw, CMD_STOP);
    // A picture received unattended is kept: it is saved before the end.
    if (!s.saveRequested && pvw->fPicyStarted && !pvw->fSaveDone && (wasAuto || s.exitAtEnd))
        SaveIfItHasContent(pvw);
    if (!s.saveRequested)
        CloseIfRunIsOver(pvw);
}

void OnInputReady(WINDATA* pvw)
{
    namespace audio = platform::audio;
    InputOpenFinished();
    if (!audio::inputOpened() || CurrentSession().closing)
        return; // cancelled: the recording was stopped meanwhile, or the window closes
    std::string error;
    const audio::AudioSource* source = audio::inputSource(error);
    if (!source) {
        // Nothing will come from this input: the run ends as at its end.
        CurrentSession().exitCode = 2;
        post(pvw->hwndMain, WM_SHOW_ERROR, makeLong(IDS_INPUT_UNUSABLE, StoreErrorText(error)),
             makeLong(kStoredText, 0x40));
        OnInputEnded(pvw);
        return;
    }
    {
        // The recording has not started: no buffer sees the timing change.
        std::lock_guard lock(ReceptionExclusion());
        ApplyInputFormat(source->format());
        const DemodState state = px->flag;
        ResetReceptionFirstHalf(pvw);
        px->flag = state;
        CalcSkewVars(pvw);
    }
    StartInputProgress();
    if (pvw->fRecording)
        StartRecordingThread(pvw);
}

void CloseIfRunIsOver(WINDATA* pvw)
{
    const Session& s = CurrentSession();
    if (s.exitAtEnd && s.inputEnded && !s.saveRequested)
        post(pvw->hwndMain, WM_CLOSE);
}
