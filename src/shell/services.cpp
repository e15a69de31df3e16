#include "shell/services.h"

#include <QMetaObject>
#include <memory>

#include "dialogs/printing.h"
#include "picture/worker.h"
#include "platform/audio/alsa.h"
#include "platform/audio/input.h"
#include "platform/audio/playback.h"
#include "platform/messaging.h"
#include "platform/window.h"
#include "run/capture.h"
#include "reception/soundthread.h"
#include "records/globals.h"
#include "records/messages.h"
#include "run/runinput.h"
#include "run/savedpicture.h"
#include "run/session.h"
#include "shell/spectrum.h"
#include "shell/pngfile.h"

using namespace platform;

namespace {
std::unique_ptr<ObjectWindow> soundThread;

void JoinSoundThread()
{
    if (soundThread)
        soundThread->join();
}
} // namespace

void Beep(int hz, int ms)
{
    // A recording decoded faster than it was sent plays nothing: no sound output is opened.
    if (CurrentSession().fileInput && !platform::audio::inputConfig().realtime)
        return;
    platform::audio::beep(hz, ms);
}

std::string AudioErrorText(unsigned code)
{
    return platform::audio::audioErrorText(static_cast<int>(code));
}

void StartSoundThread(WINDATA* pvw)
{
    SoundThreadHooks hooks;
    hooks.invalidateMain = [pvw](int left, int bottom, int right, int top) {
        // Runs on the sound thread: the repaint request is queued to the window.
        if (Frame* f = frameOf(pvw->hwndMain))
            QMetaObject::invokeMethod(
                f->client(), [f, left, bottom, right, top] { f->client()->invalidate(left, bottom, right, top); });
    };
    hooks.recording = &RecordingBufferReturn();
    hooks.invalidateSpectrum = &InvalidateSpectrum;
    hooks.onCreate = [pvw] { SetPlay(pvw); };
    hooks.countBacklog = !CurrentSession().fileInput || platform::audio::inputConfig().realtime;
    const Hwnd main = pvw->hwndMain;
    SetEndOfInputHandler([main] { post(main, WM_INPUT_ENDED); });
    soundThread = StartProcessSoundThread(pvw, std::move(hooks));
}

void StartBackground(WINDATA*)
{
    InstallPngCodecs();
    WorkerHooks hooks;
    hooks.beep = [](unsigned hz, unsigned ms) { Beep(static_cast<int>(hz), static_cast<int>(ms)); };
    hooks.print = &PrintFax;
    hooks.joinProcess = &JoinSoundThread;
    hooks.joinInfo = [] {};
    hooks.saved = &OnPictureSaved;
    StartBackgroundWorker(hooks);
}

void EndSoundThread()
{
    if (soundThread) {
        post(soundThread->hwnd(), WM_QUIT);
        soundThread.reset();
    }
}

void JoinBackground()
{
    JoinBackgroundWorker();
    soundThread.reset();
}
