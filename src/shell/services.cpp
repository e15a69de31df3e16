#include "shell/services.h"

#include <memory>

#include "platform/messaging.h"
#include "platform/window.h"
#include "reception/capture.h"
#include "reception/soundthread.h"
#include "shell/globals.h"
#include "shell/messages.h"
#include "shell/runinput.h"

using namespace platform;

namespace {
std::unique_ptr<ObjectWindow> soundThread;
} // namespace

void StartSoundThread(WINDATA* pvw)
{
    SoundThreadHooks hooks;
    hooks.invalidateMain = [pvw](int left, int bottom, int right, int top) {
        // Runs on the sound thread: the repaint request is queued to the window.
        if (Frame* f = frameOf(pvw->hwndMain))
            QMetaObject::invokeMethod(f->client(), [f, left, bottom, right, top] {
                f->client()->invalidate(left, bottom, right, top);
            });
    };
    hooks.bufferProcessed = [](int i) {
        CountProcessedSamples(static_cast<std::uint64_t>(kBufferBytes / (ps->usSampleBits / 8)));
        BufferProcessed(i);
    };
    hooks.onCreate = [pvw] { SetPlay(pvw); };
    soundThread = StartProcessSoundThread(pvw, std::move(hooks));
}

void JoinSoundThread()
{
    if (soundThread)
        soundThread->join();
    soundThread.reset();
}
