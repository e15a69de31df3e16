#include "run/capture.h"

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/audio/alsa.h"
#include "platform/audio/input.h"
#include "platform/audio/playback.h"
#include "platform/audio/recorder.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "platform/messaging.h"
#include "platform/timer.h"
#include "reception/playlist.h"
#include "records/errorbox.h"
#include "records/globals.h"
#include "records/messages.h"
#include "records/strings.h"
#include "run/session.h"

namespace {

using namespace platform;
using namespace platform::audio;

constexpr int kDeviceRetryMs = 5000;

// The one recording of the program and what it holds open.
struct Capture {
    std::mutex mutex;
    std::unique_ptr<AlsaCapture> card; // the sound card, while it records
    std::unique_ptr<Recorder> recorder;
    RecorderSlot slot; // where the sound thread hands back each processed buffer
    PlaybackMonitor monitor;
    AudioFormat format;
    bool monitorUsable = false; // live or paced input: worth hearing
    MParam generation = 0;
    std::mutex endMutex; // apart from mutex: the end runs while a stop may hold that one
    std::function<void()> onEnd;
    std::mutex threadMutex;
    std::thread tidRecord;         // opens the input and starts the recorder, then ends
    bool opening = false;          // a thread waits for a pipe's first bytes
    bool waitingForDevice = false; // automatic mode retries a missing sound card

    ~Capture()
    {
        if (tidRecord.joinable())
            tidRecord.join();
    }
};

Capture& capture()
{
    static Capture c;
    return c;
}

void postError(WINDATA* pvw, std::uint16_t caption, int code)
{
    post(pvw->hwndMain, WM_SHOW_ERROR, makeLong(caption, 0),
         makeLong(static_cast<std::uint16_t>(code), kErrorBoxStyle));
}

void postCommand(WINDATA* pvw, std::uint32_t cmd)
{
    post(pvw->hwndMain, WM_COMMAND, cmd, 0);
}

// A monitor that cannot play when a recording starts is said once a run, on
// standard error and in the window's title: no box at every start.
void tellNoMonitorOnce(WINDATA* pvw, int code)
{
    static std::atomic<bool> told{false};
    if (told.exchange(true))
        return;
    const std::string why = audioErrorText(code);
    const std::string text = "the playback device \"" + playbackDevice() + "\" cannot be opened" +
                             (why.empty() ? std::string() : " (" + why + ")") +
                             ": the input is not heard this run; Record, Monitor turns it off";
    console::message(LoadString(IDS_MCI_AMPLIFIER) + ": " + text);
    const Hwnd main = pvw->hwndMain;
    QMetaObject::invokeMethod(
        qApp, [main] { setWindowTitle(main, windowTitle(main) + " (Unable to open amplifier: no sound out)"); });
}

// Opens the monitor for the running format; a failure leaves the recording
// going without it. Asked for by the user, a failure is shown in a box.
void applyMonitorLocked(Capture& c, bool on, WINDATA* pvw, bool userAsked)
{
    if (!on || !c.monitorUsable) {
        c.monitor.disable();
        return;
    }
    if (int code = c.monitor.enable(c.format); code != 0) {
        if (userAsked)
            postError(pvw, IDS_MCI_AMPLIFIER, code);
        else
            tellNoMonitorOnce(pvw, code);
    }
}

// A thread the reception needs could not be started: said in words, and the
// program ends in order with status 1 (what was saved stays saved).
void ThreadNotStarted(WINDATA* pvw, const char* what, const std::system_error& e)
{
    platform::console::message(std::string("The thread ") + what + " could not be started (" + e.what() +
                               "): the program ends");
    NoteRunFailure();
    post(pvw->hwndMain, WM_CLOSE);
}

void joinRecordingThread(Capture& c)
{
    std::thread t;
    {
        std::lock_guard lock(c.threadMutex);
        t = std::move(c.tidRecord);
    }
    if (t.joinable())
        t.join();
}

void stopLocked(Capture& c)
{
    SetPlaylistLoop(*px, kBranchEnd);
    c.slot.detach();
    if (c.recorder)
        c.recorder->close();
    c.recorder.reset();
    c.card.reset();
    c.monitor.disable();
    px->usWaveDeviceId = 0;
    px->usAmpMixerID = 0;
}

} // namespace

void SetPlay(WINDATA* pvw)
{
    BuildPlaylist(*px);
    postCommand(pvw, CMD_NEW);
    if (ps->fInfo_Init)
        postCommand(pvw, CMD_SPECTRUM);
}

void RecordTheWave(WINDATA* pvw)
{
    setCurrentThreadPriority(ThreadPriority::TimeCritical);
    Capture& c = capture();
    std::lock_guard lock(c.mutex);
    if (c.recorder)
        stopLocked(c);

    const InputConfig& input = inputConfig();
    AudioSource* source = nullptr;
    if (input.kind == InputKind::SoundCard) {
        const AudioFormat wanted{ps->usSamprate, static_cast<std::uint16_t>(ps->usSampleBits == 16 ? 16 : 8)};
        int code = 0;
        c.card = AlsaCapture::open(input.device, wanted, code);
        if (!c.card && pvw->fAuto) {
            // Unattended: the window waits for the card to come back.
            post(pvw->hwndMain, WM_DEVICE_RETRY, static_cast<MParam>(code != 0 ? code : EIO));
            return;
        }
        if (!c.card) {
            postCommand(pvw, CMD_STOP);
            postError(pvw, IDS_MCI_ADAPTER, code);
            return;
        }
        if (c.waitingForDevice) {
            c.waitingForDevice = false;
            post(pvw->hwndMain, WM_DEVICE_RETRY, 0, kDeviceBack);
        }
        c.card->selectInput(ps->ulConnectorType); // where the card has no such control, its input stays
        source = c.card.get();
    } else {
        if (!inputOpened() && mayWaitForBytes(input)) {
            // The pipe has sent nothing yet: it is opened on a thread of its
            // own, which tells the window (WM_INPUT_READY) when it can be used.
            if (!c.opening) {
                c.opening = true;
                const Hwnd main = pvw->hwndMain;
                try {
                    std::thread([main] {
                        std::string ignored;
                        inputSource(ignored);
                        post(main, WM_INPUT_READY);
                    }).detach();
                } catch (const std::system_error& e) {
                    c.opening = false;
                    ThreadNotStarted(pvw, "that opens the input", e);
                }
            }
            return;
        }
        std::string error;
        source = inputSource(error);
        if (!source) {
            setInputErrorText(error);
            postCommand(pvw, CMD_STOP);
            postError(pvw, IDS_MCI_ADAPTER, kInputErrorCode);
            return;
        }
    }

    ++c.generation;
    px->usWaveDeviceId = static_cast<std::uint16_t>((c.generation & 0x7FFF) + 1);
    px->usAmpMixerID = px->usWaveDeviceId;
    c.format = source->format();
    c.monitorUsable = source->live() || input.realtime;
    applyMonitorLocked(c, ps->fMonitor != 0, pvw, false);

    RecorderOptions options;
    options.realtime = input.realtime;
    options.monitor = c.monitorUsable ? &c.monitor : nullptr;
    options.tag = c.generation;
    if (!source->live() && !input.realtime)
        options.maxPending = 2; // fast reading, but never a backlog that reads as falling behind
    const bool live = source->live();
    options.onEnd = [pvw, live, source] {
        if (live) { // the card failed while recording
            if (auto* card = static_cast<AlsaCapture*>(source); card->errorCode() != 0) {
                if (pvw->fAuto) { // unattended: the window waits for the card to come back
                    post(pvw->hwndMain, WM_DEVICE_RETRY, static_cast<MParam>(card->errorCode()));
                    return;
                }
                postCommand(pvw, CMD_STOP);
                postError(pvw, IDS_MCI_ADAPTER, card->errorCode());
            }
            return;
        }
        if (const std::string why = source->error(); !why.empty()) {
            platform::console::message(why);
            // Nothing at all to receive is refused as an unusable input; a cut-off one failed part-way.
            if (source->heldNothing())
                CurrentSession().exitCode = 2;
            else
                NoteRunFailure();
        }
        std::function<void()> handler;
        {
            Capture& cap = capture();
            std::lock_guard endLock(cap.endMutex);
            handler = cap.onEnd;
        }
        if (handler)
            handler();
    };
    try {
        c.slot.attach(c.generation, [&] {
            c.recorder = std::make_unique<Recorder>(px->aplayList, *source, windowPoster(), pvw->hwndProcess, options);
            return c.recorder.get();
        });
    } catch (const std::system_error& e) {
        c.recorder.reset();
        ThreadNotStarted(pvw, "that reads the audio", e);
    }
}

void StartRecordingThread(WINDATA* pvw)
{
    Capture& c = capture();
    joinRecordingThread(c);
    std::lock_guard lock(c.threadMutex);
    try {
        c.tidRecord = std::thread([pvw] { RecordTheWave(pvw); });
    } catch (const std::system_error& e) {
        ThreadNotStarted(pvw, "that starts the recording", e);
    }
}

void StopRecording()
{
    Capture& c = capture();
    joinRecordingThread(c);
    std::lock_guard lock(c.mutex);
    if (c.opening)
        cancelInputOpen();
    stopLocked(c);
}

void RetryDevice(WINDATA* pvw, std::uint32_t mp1, std::uint32_t mp2)
{
    Capture& c = capture();
    const std::string device = inputConfig().device;
    const QString title = windowTitle(pvw->hwndMain).left(16);
    if (mp2 == kDeviceBack) {
        console::message("the sound card " + device + " is there again; receiving");
        setWindowTitle(pvw->hwndMain, title);
        return;
    }
    if (mp1 != 0) {
        // Said once, shown in the title, tried again every kDeviceRetryMs.
        bool first = false;
        {
            std::lock_guard lock(c.mutex);
            first = !c.waitingForDevice;
            c.waitingForDevice = true;
        }
        if (first) {
            const int code = static_cast<int>(mp1);
            const std::string why = audioErrorText(code);
            console::message("the sound card " + device + " cannot be opened (" +
                             (why.empty() ? "unknown error" : why) + "); trying again every " +
                             std::to_string(kDeviceRetryMs / 1000) + " seconds");
            // No box: the start-up check has shown one already, and nobody may be there to answer.
            setWindowTitle(pvw->hwndMain, title + "; waiting for the sound card " + QString::fromStdString(device) +
                                              " (" + QString::fromStdString(why.empty() ? "unknown error" : why) + ")");
        }
        startTimer(pvw->hwndMain, WM_DEVICE_RETRY, kDeviceRetryMs);
        return;
    }
    stopTimer(pvw->hwndMain, WM_DEVICE_RETRY);
    if (!pvw->fAuto || !pvw->fRecording) {
        // Stopped meanwhile: nothing to wait for.
        std::lock_guard lock(c.mutex);
        if (c.waitingForDevice) {
            c.waitingForDevice = false;
            setWindowTitle(pvw->hwndMain, title);
        }
        return;
    }
    {
        std::lock_guard lock(c.mutex);
        if (c.recorder && c.recorder->finished()) // the card failed while recording
            stopLocked(c);
        else if (c.recorder)
            return;
    }
    StartRecordingThread(pvw);
}

void InputOpenFinished()
{
    Capture& c = capture();
    std::lock_guard lock(c.mutex);
    c.opening = false;
}

void SetMonitor(bool fMonitor, WINDATA* pvw)
{
    Capture& c = capture();
    std::lock_guard lock(c.mutex);
    if (c.recorder) {
        applyMonitorLocked(c, fMonitor, pvw, true);
        return;
    }
    if (!fMonitor)
        return; // nothing plays between recordings
    // No recording: only find out whether the input could be heard.
    PlaybackMonitor probe;
    if (int code = probe.enable(AudioFormat{ps->usSamprate, ps->usSampleBits}); code != 0)
        postError(pvw, IDS_MCI_AMPLIFIER, code);
}

bool CheckAudioCapability(WINDATA* pvw, AudioDevice& device)
{
    fGlob11025 = fGlob16Bit = fGlob22050 = fGlob44100 = true;
    if (int code = device.open(); code != 0) {
        postError(pvw, IDS_MCI_ADAPTER, code);
        return false;
    }
    bool result = true;
    if (int code = device.probe({11025, 8}); code != 0) {
        fGlob11025 = false;
        // The device's own text ("Invalid argument") does not say what it refused.
        const std::string why = audioErrorText(code);
        setInputErrorText("The sound card \"" + inputConfig().device +
                          "\" cannot record 8-bit mono sound at 11025 samples per second" +
                          (why.empty() ? std::string() : " (" + why + ")"));
        postError(pvw, IDS_MCI_ADAPTER, kInputErrorCode);
        result = false;
    }
    fGlob16Bit = device.probe({11025, 16}) == 0;
    fGlob22050 = device.probe({22050, 8}) == 0;
    fGlob44100 = device.probe({44100, 8}) == 0;
    device.close();
    return result;
}

bool CheckAudioCapability(WINDATA* pvw)
{
    const InputConfig& input = inputConfig();
    if (input.kind != InputKind::SoundCard) {
        fGlob11025 = fGlob16Bit = fGlob22050 = fGlob44100 = true;
        return true;
    }
    auto device = makeAlsaDevice(input.device);
    return CheckAudioCapability(pvw, *device);
}

BufferReturn& RecordingBufferReturn()
{
    return capture().slot;
}

void SetEndOfInputHandler(std::function<void()> onEnd)
{
    Capture& c = capture();
    std::lock_guard lock(c.endMutex);
    c.onEnd = std::move(onEnd);
}
