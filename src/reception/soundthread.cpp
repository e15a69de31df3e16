#include "reception/soundthread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "reception/demodulator.h"
#include "records/faxdata.h"
#include "reception/timing.h"
#include "records/globals.h"
#include "records/messages.h"

using namespace platform;

namespace {
std::atomic<std::uint64_t> processedSamples{0};
} // namespace

std::uint64_t ProcessedSamples()
{
    return processedSamples.load(std::memory_order_relaxed);
}

void ProcessSoundBuffer(unsigned ulBufferNum, WINDATA* pvw, Poster& post)
{
    processedSamples.fetch_add(kBufferBytes / (ps->usSampleBits == 16 ? 2u : 1u), std::memory_order_relaxed);
    ProcessSoundBytes(px->achDataBuffer[ulBufferNum % kBuffers], kBufferBytes, ps->usSampleBits, pvw, post);
}

void RefreshAfterBuffer(unsigned ulBufferNum, WINDATA* pvw, Poster& post, const SoundThreadHooks& hooks)
{
    if (!ps->fFastUpdate && ulBufferNum != 10)
        return;
    if (px->ulMsgCount > 2) {
        // Behind the recorder: no refresh; warn once per picture.
        if (px->ulMsgCount > 10 && pvw->fPicyUnfolding && !pvw->fFallingBehind) {
            post.post(pvw->hwndMain, WM_FALLING_BEHIND, 3, 0);
            pvw->fFallingBehind = 1;
        }
        return;
    }
    int bottom = pvw->rcnt - pvw->aptlSClient.y;
    int top = pvw->lastrcnt - pvw->aptlSClient.y + 1;
    pvw->lastrcnt = pvw->rcnt;
    if (bottom <= pvw->aptlCSize.y && top >= 0) {
        bottom = std::max(bottom, 0);
        top = std::min(top, static_cast<int>(pvw->aptlCSize.y));
        if (hooks.invalidateMain && top > bottom)
            hooks.invalidateMain(0, bottom, pvw->aptlCSize.x, top);
    }
    for (int n = 0; n < kBins; ++n) {
        px->aintSpectrum2[n] = px->aintSpectrum1[n];
        px->aintSpectrum1[n] = 0;
    }
    px->dAvgSamp2 = px->dAvgSamp1;
    if (pvw->hwndInfo && hooks.invalidateSpectrum)
        hooks.invalidateSpectrum();
}

namespace {

std::mutex gateMutex;
std::condition_variable gateChanged;
bool gateOpen = false;

void WaitForTheWindow()
{
    std::unique_lock lock(gateMutex);
    gateChanged.wait(lock, [] { return gateOpen || px->flag != kStartToneHeard; });
}

void AlignmentRequest(WINDATA* pvw, std::uint16_t column)
{
    if (pvw->fPicyUnfolding) {
        pvw->usRealign = column;
        return;
    }
    const MParam first = makeLong(static_cast<std::uint16_t>(pvw->rcnt), static_cast<std::uint16_t>(pvw->ccnt));
    pvw->ccnt = pvw->usRealign + pvw->ccnt + 1;
    if (pvw->ccnt >= pvw->usLinepels)
        pvw->ccnt -= pvw->usLinepels;
    windowPoster().post(pvw->hwndMain, WM_REALIGN_ROWS, first, column);
}

void SkewRequest(WINDATA* pvw)
{
    if (pvw->ptlSkewPel.y == 0)
        return; // no slant measured
    std::int32_t t = ((pvw->usMaxlines - pvw->rcnt + 2) * pvw->ptlSkewPel.x) / pvw->ptlSkewPel.y;
    if (pvw->fPicyUnfolding) {
        px->fChangeSkew = 1;
        t = t % pvw->usLinepels;
        pvw->usRealign = static_cast<std::uint16_t>(t > 0 ? pvw->usLinepels - t / 2 : -t - 1);
        px->usSkewRcnt = static_cast<std::uint16_t>(pvw->rcnt - 1);
        return;
    }
    windowPoster().post(pvw->hwndMain, WM_SKEW_PICTURE,
                        makeLong(static_cast<std::uint16_t>(pvw->rcnt), static_cast<std::uint16_t>(t)),
                        makeLong(static_cast<std::uint16_t>(t / pvw->usLinepels), 0));
}

} // namespace

void WakeSoundThread()
{
    {
        // Taken so that a state changed just before cannot slip past a waiter.
        std::lock_guard lock(gateMutex);
    }
    gateChanged.notify_all();
}

void OpenSoundGate()
{
    {
        std::lock_guard lock(gateMutex);
        gateOpen = true;
    }
    gateChanged.notify_all();
}

std::unique_ptr<ObjectWindow> StartProcessSoundThread(WINDATA* pvw, SoundThreadHooks hooks)
{
    auto shared = std::make_shared<SoundThreadHooks>(std::move(hooks));
    {
        std::lock_guard lock(gateMutex);
        gateOpen = false;
    }
    auto proc = [pvw, shared](Hwnd hwnd, std::uint32_t msg, MParam mp1, MParam mp2) -> MResult {
        switch (msg) {
        case WM_CREATE:
            pvw->hwndProcess = hwnd;
            if (shared->onCreate)
                shared->onCreate();
            return 0;
        case MM_MCIPLAYLISTMESSAGE: {
            const unsigned i = low16(mp2) % kBuffers;
            if (!shared->countBacklog)
                WaitForTheWindow();
            {
                std::lock_guard lock(ReceptionExclusion());
                ProcessSoundBuffer(i, pvw, windowPoster());
                RefreshAfterBuffer(i, pvw, windowPoster(), *shared);
            }
            if (shared->recording)
                shared->recording->bufferProcessed(mp1, mp2);
            return 0;
        }
        case WM_ALIGN_COLUMN: AlignmentRequest(pvw, low16(mp1)); return 0;
        case WM_SKEW_CHANGED: SkewRequest(pvw); return 0;
        default: return 0;
        }
    };
    // Playlist messages waiting in a row are taken at once; ulMsgCount says
    // how many, i.e. how far the thread is behind the recorder.
    const bool countBacklog = shared->countBacklog;
    auto loop = [countBacklog](ObjectWindow& w) {
        for (;;) {
            Message m = w.queue().get();
            if (m.msg == WM_QUIT)
                return;
            px->ulMsgCount = 0;
            w.dispatch(m);
            Message next;
            while (w.queue().takeIf(MM_MCIPLAYLISTMESSAGE, next)) {
                w.dispatch(next);
                if (countBacklog)
                    px->ulMsgCount += 1;
            }
            px->ulMsgCount = 0;
        }
    };
    return std::make_unique<ObjectWindow>(proc, ThreadPriority::TimeCritical, loop);
}
