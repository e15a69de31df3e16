#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMenuBar>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "dialogs/help.h"
#include "dialogs/helpsound.h"
#include "dialogs/helptables.h"
#include "platform/audio/alsa.h"
#include "platform/audio/input.h"
#include "platform/audio/playback.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "platform/messaging.h"
#include "platform/modal.h"
#include "platform/window.h"
#include "reception/frontend.h"
#include "reception/soundthread.h"
#include "reception/timing.h"
#include "records/errorbox.h"
#include "records/globals.h"
#include "records/messages.h"
#include "records/strings.h"
#include "run/capture.h"
#include "run/session.h"
#include "shell/paramcommands.h"
#include "shell/mousetools.h"
#include "shell/pictureops.h"
#include "shell/services.h"
#include "shell/viewwindow.h"
#include "run/session.h"
#include "run/stationrun.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/mainwindow.h"
#include "shell/runevents.h"
#include "shell/croptool.h"

using namespace platform;

namespace {

void OnCreate(Hwnd hwnd)
{
    auto* pvw = new WINDATA();
    setWindowPtr(hwnd, pvw);
    Frame* frame = frameOf(hwnd);
    pvw->aptlCSize = PointL{frame->client()->width(), frame->client()->height()};
    pvw->hwndMain = hwnd;
    pvw->hwndProcess = 0;
    pvw->pointerCurrent = PointerKind::Default;
    pvw->fFit_Win = 1;
    initfaxvars(pvw);
    AdjScrollBar(pvw);

    if (hwndsave != 0) {
        post(hwnd, WM_COMMAND, CMD_NEW, 0);
    } else {
        pwsave = pvw;
        hwndsave = hwnd;
        pvw->hwndInfo = 0;
        CheckAudioCapability(pvw);
        fRecording = false;
        CalcSkewVars(pvw);
        std::memset(px->aintSpectrum1, 0, sizeof px->aintSpectrum1);
        std::memset(px->aintSpectrum2, 0, sizeof px->aintSpectrum2);
        px->dSample_1 = px->dSample_2 = 0.0;
        px->intTally = 0;
        px->dFcnt = 0.0;
        px->flag = kPicture;
        px->fPositive = 1;
        px->pszBuffer = nullptr;
        if (gProgPath[0] == '\0') {
            const QByteArray cwd = QDir::currentPath().toLocal8Bit();
            std::snprintf(gProgPath, sizeof gProgPath, "%s", cwd.constData());
        }
        // Usually there already; a failure shows at the first save.
        if (CurrentSession().pictureDir.empty())
            QDir(QString::fromLocal8Bit(gProgPath)).mkdir("KORVEX");
        try {
            StartSoundThread(pvw);
            StartBackground(pvw);
        } catch (const std::system_error& e) {
            // Nothing is received or saved yet: the program ends at once, status 1.
            console::message(std::string("The program's threads could not be started (") + e.what() + "): it ends");
            EndSoundThread();
            NoteRunFailure();
            CurrentSession().cannotRun = true;
            return;
        }
        Menu& menu = frame->menu();
        menu.check(CMD_MONITOR, ps->fMonitor != 0);
        menu.check(CMD_TRACK_CENTRE, ps->fTrackCentre != 0);
        menu.check(CMD_AUTO_SLANT, AutomaticSlant());
        menu.check(CMD_FAST_UPDATE, ps->fFastUpdate != 0);
        if (fInit) {
            fInit = false;
            if (!fGlob22050) {
                // The timing follows the rate actually used.
                ps->usSamprate = 11025;
                ps->usHalfline = HalfLineFor(*ps);
                CalcSkewVars(pvw);
            }
            StartFirstRun(pvw);
        }
    }
    if (std::snprintf(pvw->szShowPath, sizeof pvw->szShowPath, "%s/KORVEX", gProgPath) >=
        static_cast<int>(sizeof pvw->szShowPath))
        platform::console::message(std::string("The start folder's name is too long for the picture folder: ") +
                                   gProgPath);
    if (const std::string& dir = CurrentSession().pictureDir; !dir.empty())
        std::snprintf(pvw->szShowPath, sizeof pvw->szShowPath, "%s", dir.c_str());
    HelpInit(pvw);
    if (ps->fFit_Init)
        post(hwnd, WM_COMMAND, CMD_SCALE, 0);
}

// Gives back what a picture window holds: bitmap information and bitmap.
void ReleasePicture(WINDATA* pvw)
{
    if (pvw->pbmfh) {
        delete[] pvw->pbmfh;
        pvw->pbmfh = nullptr;
    }
    delete pvw->pbmi;
    pvw->pbmi = nullptr;
    delete pvw->hbm;
    pvw->hbm = nullptr;
}

MResult OnClose(Hwnd hwnd, WINDATA* pvw)
{
    if (pvw == pwsave && endModalDialogs()) {
        // A close that arrives inside a dialog's loop (a signal, the end of
        // a file run) ends the dialogs as if cancelled and comes again once
        // their loops have returned.
        post(hwnd, WM_CLOSE);
        return 0;
    }
    Frame* frame = frameOf(hwnd);
    HelpDestroy(pvw);
    EndSlideShow(pvw, false); // no slide show outlives its window
    if (pvw == pwsave) {
        // The settings are written by their full path, so the current
        // directory needs no change here.
        CurrentSession().closing = true;
        SetMonitor(false, pvw);
        StopRecording();
        post(pvw->hwndProcess, WM_QUIT);
        if (pvw->hwndInfo)
            post(pvw->hwndInfo, WM_QUIT);
        frame->setEnabled(false);
        OpenSoundGate();
        post(hwndBackground, WM_JOB_SHUTDOWN, fromPtr(pvw));
        return 0;
    }
    // A worker job still reads this record: the close follows its reply.
    if (!frame->menu().bar()->isEnabled()) {
        frame->setProperty(kClosePending, true);
        return 0;
    }
    ReleasePicture(pvw);
    storeWindowPos(frame, "OPEN");
    setWindowPtr(hwnd, nullptr);
    delete pvw;
    frame->deleteLater();
    return 0;
}

void OnShutdownDone(Hwnd hwnd, WINDATA* pvw)
{
    // No recording outlives the records it reads.
    StopRecording();
    JoinBackground();
    std::free(px->pDriverData);
    px->pDriverData = nullptr;
    FreeLineBuffers();
    ReleasePicture(pvw);
    setWindowPtr(hwnd, nullptr);
    pwsave = nullptr;
    delete pvw;
    // Ends the main loop; the entry routine stores the position and settings.
    QCoreApplication::exit(0);
}

void OnShowError(Hwnd hwnd, MParam mp1, MParam mp2)
{
    ErrorBox box = ComposeErrorBox(mp1, mp2, [](unsigned code) { return AudioErrorText(code); });
    // A sound device's own text names neither the device nor a way out.
    const unsigned caption = low16(mp1);
    if ((caption == IDS_MCI_ADAPTER || caption == IDS_MCI_AMPLIFIER) &&
        low16(mp2) != platform::audio::kInputErrorCode) {
        if (caption == IDS_MCI_ADAPTER)
            box.text = "The sound card \"" + platform::audio::inputConfig().device + "\" cannot be used: " + box.text +
                       ".\n\nConnect it, or name another with --device NAME; a recording can be read with "
                       "--input FILE.";
        else
            box.text = "The playback device \"" + platform::audio::playbackDevice() + "\" cannot be used: " + box.text +
                       ".\n\nThe input is not heard. Connect speakers, or turn Record, Monitor off.";
    }
    showErrorBox(hwnd, box.caption, box.text);
}

void OnShowFilename(Hwnd hwnd, WINDATA* pvw)
{
    const QString base = windowTitle(hwnd).left(16);
    setWindowTitle(hwnd, base + "; " + QString::fromLocal8Bit(pvw->szLongFName));
}

} // namespace

namespace {
MResult WindowMessage(Hwnd hwnd, WINDATA* pvw, std::uint32_t msg, MParam mp1, MParam mp2);
} // namespace

WINDATA* WindowData(Hwnd hwnd)
{
    return static_cast<WINDATA*>(windowPtr(hwnd));
}

MResult MainWindowProc(Hwnd hwnd, std::uint32_t msg, MParam mp1, MParam mp2)
{
    if (msg == WM_CREATE) {
        OnCreate(hwnd);
        return 0;
    }
    WINDATA* pvw = WindowData(hwnd);
    if (!pvw)
        return 0; // released: nothing may reach the record any more
    const MResult result = WindowMessage(hwnd, pvw, msg, mp1, mp2);
    // A command may have answered the demodulator's start tone.
    if (pvw == pwsave)
        WakeSoundThread();
    return result;
}

namespace {

MResult WindowMessage(Hwnd hwnd, WINDATA* pvw, std::uint32_t msg, MParam mp1, MParam mp2)
{
    switch (msg) {
    case WM_COMMAND: return DoCommand(pvw, low16(mp1));
    case WM_PAINT: return OnPaint(pvw, mp1);
    case WM_SIZE: return OnSize(pvw, low16(mp2), high16(mp2));
    case WM_VSCROLL:
    case WM_HSCROLL: return OnScroll(pvw, msg, mp2);
    case WM_CHAR: return OnChar(pvw, mp1, mp2);
    case WM_MOUSEMOVE: return OnMouseMove(pvw, mp1);
    case WM_BUTTON1DOWN: return OnButton1Down(pvw, mp1);
    case WM_CROP_SCROLL: OnCropScroll(pvw); return 0;
    case WM_REALIGN_ROWS: OnRealignRows(pvw, mp1, mp2); return 0;
    case WM_SKEW_PICTURE: OnSkewPicture(pvw, mp1, mp2); return 0;
    case WM_CLOSE: return OnClose(hwnd, pvw);
    case WM_SHUTDOWN_DONE: OnShutdownDone(hwnd, pvw); return 0;
    case WM_SHOW_ERROR: OnShowError(hwnd, mp1, mp2); return 0;
    case WM_SHOW_FILENAME: OnShowFilename(hwnd, pvw); return 0;
    case WM_SLIDE_STEP: OnSlideStep(pvw); return 0;
    case WM_OPEN_FILES: {
        const std::unique_ptr<std::vector<std::string>> paths(toPtr<std::vector<std::string>>(mp1));
        OpenFiles(pvw, *paths);
        return 0;
    }
    case WM_DROPFILES: OpenFiles(pvw, *toPtr<const std::vector<std::string>>(mp1)); return 0;
    case WM_NEXT_PICTURE:
        if (pvw->fSaveDone && pvw->fStartSig) {
            // A fresh picture also when the start tone asks for other dots per line.
            if (pvw->fPicyStarted || PictureLinepels(*ps) != pvw->usLinepels)
                post(pvw->hwndMain, WM_COMMAND, CMD_NEW, 0);
            post(pvw->hwndMain, WM_AWAIT_PHASING);
            pvw->fStartSig = 0;
        }
        return 0;
    // From the help: errors and an undefined general panel are ignored.
    case HM_ERROR:
    case HM_EXT_HELP_UNDEFINED: return 0;
    case HM_QUERY_KEYS_HELP: return kKeysHelpPanel;
    case HM_INFORM: PlayHelpSound(pvw); return 0;
    case WM_INPUT_ENDED: OnInputEnded(pvw); return 0;
    case WM_INPUT_READY: OnInputReady(pvw); return 0;
    case WM_STATION_TICK: StationTick(pvw); return 0;
    case WM_DEVICE_RETRY: RetryDevice(pvw, static_cast<std::uint32_t>(mp1), static_cast<std::uint32_t>(mp2)); return 0;
    case WM_AWAIT_PHASING: {
        // Between two buffers, never inside one: the phasing search then
        // starts at the same sample in every decoding of a recording.
        std::lock_guard lock(ReceptionExclusion());
        px->flag = kPhasingWaitWhite;
        return 0;
    }
    case WM_PICTURE_START:
        Beep(1800, 125);
        pvw->fPicyStarted = 1;
        pvw->fPicyUnfolding = 1;
        pvw->fSaveDone = 0;
        return 0;
    case WM_FALLING_BEHIND:
        if (low16(mp1) == 3) {
            post(hwnd, WM_SHOW_ERROR, IDS_NOT_KEEPING_UP, makeLong(IDS_REDUCE_LOAD, kErrorBoxStyle));
            if (pvw->fInfo)
                post(hwnd, WM_COMMAND, CMD_SPECTRUM, 0);
        }
        return 0;
    default: return 0;
    }
}

} // namespace
