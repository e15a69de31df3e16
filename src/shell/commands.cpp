#include "shell/commands.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <cstdio>
#include <ctime>

#include "dialogs/about.h"
#include "dialogs/help.h"
#include "dialogs/printing.h"
#include "dialogs/stationsdialog.h"
#include "picture/content.h"
#include "picture/picturename.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "platform/messaging.h"
#include "platform/window.h"
#include "reception/demodulator.h"
#include "reception/frontend.h"
#include "reception/playlist.h"
#include "reception/timing.h"
#include "run/capture.h"
#include "records/globals.h"
#include "shell/pictureops.h"
#include "shell/runevents.h"
#include "records/messages.h"
#include "shell/services.h"
#include "run/session.h"
#include "shell/display.h"
#include "shell/menus.h"
#include "shell/mousetools.h"
#include "shell/paramcommands.h"
#include "shell/spectrum.h"
#include "shell/viewwindow.h"
#include "shell/newpicture.h"
#include "shell/saveas.h"
#include "run/stationrun.h"

using namespace platform;

namespace {

Menu* MenuOf(WINDATA* pvw)
{
    Frame* f = frameOf(pvw->hwndMain);
    return f ? &f->menu() : nullptr;
}

void Enable(WINDATA* pvw, std::initializer_list<std::uint32_t> ids, bool on = true)
{
    if (Menu* m = MenuOf(pvw))
        for (auto id : ids)
            m->enable(id, on);
}
void Disable(WINDATA* pvw, std::initializer_list<std::uint32_t> ids)
{
    Enable(pvw, ids, false);
}
void Check(WINDATA* pvw, std::uint32_t id, bool on)
{
    if (Menu* m = MenuOf(pvw))
        m->check(id, on);
}

// The quality record of a picture started by hand.
void NamePicture(WINDATA* pvw)
{
    // Started by hand: nothing measured yet, no phasing found.
    pvw->quality = PICTUREQUALITY{};
    std::snprintf(pvw->quality.szFrontEnd, sizeof pvw->quality.szFrontEnd, "%s", FrontEndName(CurrentFrontEnd()));
}

void StartRecording(WINDATA* pvw, DemodState state)
{
    px->flag = state;
    pvw->fFit_Win = 0;
    if (pvw->fFit_Control)
        AdjScrollBar(pvw);
    fRecording = true;
    pvw->fRecording = 1;
    SetPlaylistLoop(*px, kBranchLoop);
}

void StartNow(WINDATA* pvw)
{
    StartRecording(pvw, kPicture);
    NamePicture(pvw);
    BeginPicture(pvw, *ps, windowPoster());
    StartRecordingThread(pvw);
    if (!pvw->fAuto) {
        Disable(pvw, {CMD_START_SYNC, CMD_START_NOW});
        Enable(pvw, {CMD_STOP});
        Disable(pvw, {CMD_NEW, MENU_OPTIONS, CMD_OPEN});
    }
}

void StartOnSync(WINDATA* pvw)
{
    StartRecording(pvw, kStartSearchEntry);
    StartRecordingThread(pvw);
    Enable(pvw, {CMD_STOP});
    if (!pvw->fAuto)
        Disable(pvw, {CMD_START_SYNC, CMD_START_NOW, CMD_NEW, MENU_OPTIONS, CMD_OPEN});
}

void ToggleAuto(WINDATA* pvw)
{
    if (pvw->fAuto) {
        pvw->fAuto = 0;
        px->flag = kPicture;
        if (!pvw->fRecording) {
            Enable(pvw, {CMD_NEW, MENU_OPTIONS, CMD_OPEN, CMD_SAVE, CMD_SAVE_AS, CMD_PRINT, CMD_INITIAL_PARAMETERS});
            Disable(pvw, {CMD_STOP});
        }
        Check(pvw, CMD_AUTO, false);
    } else {
        pvw->fAuto = 1;
        Disable(pvw, {CMD_START_SYNC, CMD_START_NOW, CMD_NEW, MENU_OPTIONS, CMD_SAVE, CMD_SAVE_AS, CMD_PRINT,
                      CMD_INITIAL_PARAMETERS, CMD_OPEN});
        if (!pvw->fRecording)
            post(pvw->hwndMain, WM_COMMAND, CMD_START_SYNC, 0);
        else
            px->flag = kPictureEntry;
        Check(pvw, CMD_AUTO, true);
    }
}

// The end of a picture: by the demodulator (stop tone, last row) or by Stop.
// A Stop after the picture has already ended (an automatic picture being
// saved, then the end of the input) ends the recording only: taking the
// picture's last row off again would add a blank row to it.
void EndOfPicture(WINDATA* pvw, bool byStop)
{
    const bool unfolding = pvw->fPicyUnfolding != 0;
    if (!pvw->fAuto) {
        Disable(pvw, {CMD_STOP});
        if (pvw->fPicyStarted) {
            Enable(pvw, {CMD_NEW, MENU_OPTIONS, CMD_SAVE, CMD_SAVE_AS, CMD_PRINT, CMD_INITIAL_PARAMETERS, CMD_OPEN});
            Disable(pvw, {CMD_AUTO});
        } else {
            post(pvw->hwndMain, WM_COMMAND, CMD_NEW, 0);
        }
        fRecording = false;
        pvw->fRecording = 0;
        pvw->fPicyUnfolding = 0;
        SetPlaylistLoop(*px, kBranchEnd);
        StopRecording();
    }
    if (pvw->fPicyStarted && (unfolding || !byStop)) {
        pvw->fFit_Win = 1;
        if (pvw->fFit_Control && pvw->fSkewLine)
            DoCommand(pvw, CMD_SKEW);
        {
            std::lock_guard lock(ReceptionExclusion());
            pvw->rcnt = pvw->rcnt - 1;
            pvw->ccnt = 0;
        }
        pvw->aptlSBase.y = pvw->rcnt < 0 ? 0 : pvw->rcnt;
        pvw->aptlSMax.x = pvw->usLinepels - 1;
        pvw->aptlSClient = pvw->aptlSBase;
        AdjScrollBar(pvw);
        InvalidateClient(pvw);
        if (pvw->fAuto)
            SaveIfItHasContent(pvw);
    }
}

void TogglePolarity(WINDATA* pvw)
{
    px->fPositive = px->fPositive ? 0 : 1;
    if (Menu* m = MenuOf(pvw))
        m->setText(CMD_POLARITY, px->fPositive ? "Negati~ve" : "Positi~ve");
}

void UndoCrops(WINDATA* pvw)
{
    pvw->aptlSBase = PointL{0, pvw->rcnt};
    pvw->aptlSMax = PointL{pvw->usLinepels - 1, pvw->usMaxlines};
    pvw->aptlSClient = pvw->aptlSBase;
    AdjScrollBar(pvw);
    InvalidateClient(pvw);
    Disable(pvw, {CMD_UNDO_CROPS});
}

void ToggleSetting(WINDATA* pvw, std::uint32_t& setting, std::uint32_t id)
{
    setting = setting ? 0 : 1;
    Check(pvw, id, setting != 0);
}

void PostJob(WINDATA* pvw, std::uint32_t job)
{
    SetBusy(pvw);
    post(hwndBackground, job, fromPtr(pvw));
}

} // namespace

void SetPointerKind(WINDATA* pvw, PointerKind k)
{
    pvw->pointerCurrent = k;
    Pointer p = Pointer::Default;
    switch (k) {
    case PointerKind::Wait: p = Pointer::Wait; break;
    case PointerKind::Move: p = Pointer::Move; break;
    case PointerKind::Align: p = Pointer::Align; break;
    case PointerKind::Skew: p = Pointer::Skew; break;
    case PointerKind::Default: break;
    }
    setPointer(pvw->hwndMain, p);
}

void SaveIfItHasContent(WINDATA* pvw)
{
    bool content = false;
    {
        std::lock_guard lock(ReceptionExclusion());
        content = pvw->hbm && PictureHasContent(*pvw->hbm, pvw->aptlSBase, pvw->aptlSMax);
    }
    if (content) {
        CurrentSession().saveRequested = true;
        post(pvw->hwndMain, WM_COMMAND, CMD_SAVE, 0);
        return;
    }
    console::message(std::string(pvw->szLongFName) + " has no content (" +
                     std::to_string(pvw->aptlSMax.y - pvw->aptlSBase.y + 1) + " rows, " +
                     (pvw->hbm ? "all one grey or too few" : "no memory") + ") and is not saved");
    // As after a save: the next picture may begin.
    pvw->fSaveDone = 1;
    if (pvw->fAuto)
        post(pvw->hwndMain, WM_NEXT_PICTURE);
}

void SetBusy(WINDATA* pvw)
{
    SetPointerKind(pvw, PointerKind::Wait);
    if (Menu* m = MenuOf(pvw))
        m->bar()->setEnabled(false);
}

void SetReady(WINDATA* pvw)
{
    if (Menu* m = MenuOf(pvw))
        m->bar()->setEnabled(true);
    SetPointerKind(pvw, PointerKind::Default);
    // A slide step or a close that came during the job follows now.
    Frame* f = frameOf(pvw->hwndMain);
    if (f && f->property(kStepPending).toBool()) {
        f->setProperty(kStepPending, false);
        post(pvw->hwndMain, WM_SLIDE_STEP);
    }
    if (f && f->property(kClosePending).toBool())
        post(pvw->hwndMain, WM_CLOSE);
}

MResult DoCommand(WINDATA* pvw, std::uint32_t cmd)
{
    switch (cmd) {
    case CMD_NEW:
        NewPicture(pvw);
        if (pvw == pwsave && CurrentSession().autoAtStart) {
            CurrentSession().autoAtStart = false;
            post(pvw->hwndMain, WM_COMMAND, CMD_AUTO, 0);
        }
        break;
    case CMD_START_NOW: StartNow(pvw); break;
    case CMD_START_SYNC: StartOnSync(pvw); break;
    case CMD_AUTO: ToggleAuto(pvw); break;
    case CMD_STOP:
        if (pvw->fAuto) {
            pvw->fAuto = 0;
            Check(pvw, CMD_AUTO, false);
        }
        EndOfPicture(pvw, true);
        break;
    case CMD_PICTURE_END: EndOfPicture(pvw, false); break;
    case CMD_SAVE: PostJob(pvw, WM_JOB_SAVE); break;
    case CMD_SAVE_DONE:
        SetReady(pvw);
        pvw->fSaveDone = 1;
        CurrentSession().saveRequested = false;
        if (pvw->fAuto)
            post(pvw->hwndMain, WM_NEXT_PICTURE);
        CloseIfRunIsOver(pvw);
        break;
    case CMD_SAVE_AS: SaveAs(pvw); break;
    case CMD_PRINT:
        SetBusy(pvw);
        if (SetupPrinter(pvw))
            post(hwndBackground, WM_JOB_PRINT, fromPtr(pvw));
        else
            SetReady(pvw);
        break;
    case CMD_PRINT_DONE: SetReady(pvw); break;
    case CMD_ROTATE180: PostJob(pvw, WM_JOB_ROTATE180); break;
    case CMD_ROTATE180_DONE:
        OnSize(pvw, static_cast<std::uint16_t>(pvw->aptlCSize.x), static_cast<std::uint16_t>(pvw->aptlCSize.y));
        SetReady(pvw);
        InvalidateClient(pvw);
        break;
    case CMD_ROTATE90: PostJob(pvw, WM_JOB_ROTATE90); break;
    case CMD_ROTATE90_DONE: OnRotate90Done(pvw); break;
    case CMD_UNDO_CROPS: UndoCrops(pvw); break;
    case CMD_SCALE:
        pvw->fFit_Control = pvw->fFit_Control ? 0 : 1;
        ps->fFit_Init = pvw->fFit_Control;
        AdjScrollBar(pvw);
        Check(pvw, CMD_SCALE, pvw->fFit_Control != 0);
        InvalidateClient(pvw);
        break;
    case CMD_FAST_UPDATE: ToggleSetting(pvw, ps->fFastUpdate, CMD_FAST_UPDATE); break;
    case CMD_POLARITY: TogglePolarity(pvw); break;
    case CMD_MONITOR:
        ToggleSetting(pvw, ps->fMonitor, CMD_MONITOR);
        SetMonitor(ps->fMonitor != 0, pvw);
        break;
    case CMD_TRACK_CENTRE: ToggleSetting(pvw, ps->fTrackCentre, CMD_TRACK_CENTRE); break;
    case CMD_AUTO_SLANT:
        SetAutomaticSlant(!AutomaticSlant());
        Check(pvw, CMD_AUTO_SLANT, AutomaticSlant());
        break;
    case CMD_STATIONS: {
        const StationView view = CurrentStationView();
        station::Followed followed = view.followed;
        if (RunStationsDialog(pvw, view, followed))
            SetFollowedStations(followed);
        break;
    }
    case CMD_CREATE_VIEW: CreateViewingWindow(); break;
    case CMD_OPEN: OpenCommand(pvw); break;
    case CMD_INITIAL_PARAMETERS: return InitialParametersCommand(pvw);
    case CMD_SET_PARAMETERS: return SetParametersCommand(pvw);
    case CMD_CROP: ToggleCrop(pvw); break;
    case CMD_ALIGN: ToggleAlign(pvw); break;
    case CMD_SKEW: ToggleSkew(pvw); break;
    case CMD_NEGATIVE: OnNegative(pvw); break;
    case CMD_SPECTRUM:
        if (pvw == pwsave)
            ShowSpectrum(pvw);
        break;
    case CMD_DELETE:
    case CMD_PAUSE:
    case CMD_FORWARD:
    case CMD_BACKWARD:
    case CMD_REPLAY:
    case CMD_CONTINUOUS: SlideCommand(pvw, cmd); break;
    case CMD_USING_HELP:
    case CMD_GENERAL_HELP:
    case CMD_HELP_CONTENTS: HelpCommand(pvw, cmd); break;
    case CMD_PRODUCT_INFO: ShowProductInformation(pvw); break;
    default: break;
    }
    return 0;
}
