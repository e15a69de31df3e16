#include "shell/viewwindow.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <memory>

#include "dialogs/opendialog.h"
#include "dialogs/slideshow.h"
#include "picture/bmpread.h"
#include "picture/longname.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "platform/messaging.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "records/globals.h"
#include "records/messages.h"
#include "records/opendata.h"
#include "shell/menus.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/mainwindow.h"

using namespace platform;

namespace {

constexpr int kSlideTickMs = 1000;

Menu* MenuOf(const WINDATA* pvw)
{
    Frame* f = frameOf(pvw->hwndMain);
    return f ? &f->menu() : nullptr;
}

// A worker job is in progress: the window's menu bar is disabled from its
// request to its reply.
bool Busy(const WINDATA* pvw)
{
    const Menu* m = MenuOf(pvw);
    return m && !m->bar()->isEnabled();
}

// The slide show's view of its window.
class WindowSlides : public SlideHost {
public:
    explicit WindowSlides(WINDATA* pvw) : pvw_(pvw) {}

    void startTimer() override { platform::startTimer(pvw_->hwndMain, TIMER_SLIDE, kSlideTickMs); }
    void stopTimer() override { platform::stopTimer(pvw_->hwndMain, TIMER_SLIDE); }
    void postStep() override { post(pvw_->hwndMain, WM_SLIDE_STEP); }

    bool showEntry(const FILEDATA& entry) override
    {
        char oldName[sizeof pvw_->szFName], oldLong[sizeof pvw_->szLongFName];
        std::memcpy(oldName, pvw_->szFName, sizeof oldName);
        std::memcpy(oldLong, pvw_->szLongFName, sizeof oldLong);
        std::snprintf(pvw_->szFName, sizeof pvw_->szFName, "%s", entry.szFName);
        std::snprintf(pvw_->szLongFName, sizeof pvw_->szLongFName, "%s", entry.szFName);
        GetExtendedAttribute(pvw_->szLongFName, pvw_->szShowPath, pvw_);
        if (!ReadBmp(entry.szFName, pvw_, windowPoster(), &PictureExclusion(pvw_))) {
            // The window keeps its picture, so its names and title stay with it.
            std::memcpy(pvw_->szFName, oldName, sizeof oldName);
            std::memcpy(pvw_->szLongFName, oldLong, sizeof oldLong);
            return false;
        }
        post(pvw_->hwndMain, WM_SHOW_FILENAME);
        AdjScrollBar(pvw_);
        InvalidateClient(pvw_);
        return true;
    }

    bool deleteShown() override
    {
        const bool gone = DeleteBmp(pvw_, [this](const char* caption, const char* question) {
            return askYesNo(pvw_->hwndMain, caption, question);
        });
        if (gone)
            InvalidateClient(pvw_);
        return gone;
    }

    void checkPause(bool on) override
    {
        if (Menu* m = MenuOf(pvw_))
            m->check(CMD_PAUSE, on);
    }
    void checkContinuous(bool on) override
    {
        if (Menu* m = MenuOf(pvw_))
            m->check(CMD_CONTINUOUS, on);
    }

private:
    WINDATA* pvw_;
};

// Where a viewing window goes when no place is stored: a quarter of the
// desktop in from its lower-left corner, half its width and height.
void PlaceViewingWindow(Frame* view)
{
    if (restoreWindowPos(view, "OPEN"))
        return;
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = desk.width(), top = desk.height();
    const int bottom = top / 4, height = top / 2;
    view->setGeometry(desk.x() + right / 4, desk.y() + top - bottom - height, right / 2, height);
}

// The menu state of a window showing pictures from files.
void ShowingFiles(WINDATA* pvw)
{
    pvw->fPicyStarted = 0;
    Menu* m = MenuOf(pvw);
    if (!m)
        return;
    for (auto id : {CMD_AUTO, CMD_START_SYNC, CMD_START_NOW})
        m->disable(id);
    for (auto id : {CMD_SAVE, CMD_SAVE_AS, CMD_PRINT, CMD_INITIAL_PARAMETERS})
        m->enable(id);
    m->disable(CMD_UNDO_CROPS);
}

} // namespace

Frame* CreateViewingWindow()
{
    Frame* view = createFrame(kViewTitle, ViewMenuTable(), &MainWindowProc);
    PlaceViewingWindow(view);
    view->show();
    view->activateWindow();
    return view;
}

void OnSlideStep(WINDATA* pvw)
{
    if (!pvw->po)
        return;
    if (Busy(pvw)) {
        // Taken again by the job's reply (SetReady).
        if (Frame* f = frameOf(pvw->hwndMain))
            f->setProperty(kStepPending, true);
        return;
    }
    WindowSlides host(pvw);
    SlideStep(pvw->po, pvw->fContinuous != 0, host);
}

void SlideCommand(WINDATA* pvw, std::uint32_t cmd)
{
    // A posted command may arrive while a job holds the picture.
    if (!pvw->po || Busy(pvw))
        return;
    WindowSlides host(pvw);
    switch (cmd) {
    case CMD_PAUSE: SlidePause(pvw->po, host); break;
    case CMD_FORWARD: SlideMove(pvw->po, true, host); break;
    case CMD_BACKWARD: SlideMove(pvw->po, false, host); break;
    case CMD_REPLAY: SlideReplay(pvw->po, host); break;
    case CMD_CONTINUOUS: SlideContinuous(pvw->po, pvw->fContinuous, host); break;
    case CMD_DELETE: SlideDelete(pvw->po, host); break;
    default: break;
    }
}

void EndSlideShow(WINDATA* pvw, bool menus)
{
    if (!pvw->po)
        return;
    platform::stopTimer(pvw->hwndMain, TIMER_SLIDE);
    delete pvw->po;
    pvw->po = nullptr;
    Menu* m = MenuOf(pvw);
    if (!m)
        return;
    m->uncheck(CMD_PAUSE);
    if (menus) {
        m->disable(MENU_SHOW);
        m->disable(CMD_DELETE);
    }
}

void StartSlideShow(WINDATA* pvw, const std::string& dir, const std::vector<std::string>& names, std::uint16_t delay)
{
    if (names.empty())
        return;
    EndSlideShow(pvw, false);
    Menu* m = MenuOf(pvw);
    if (m)
        m->enable(CMD_DELETE);
    std::snprintf(pvw->szShowPath, sizeof pvw->szShowPath, "%s", dir.c_str());
    pvw->po = MakeOpenData(names, delay).release();
    if (m && names.size() > 1)
        m->enable(MENU_SHOW);
    post(pvw->hwndMain, WM_SLIDE_STEP);
}

void OpenCommand(WINDATA* pvw)
{
    pvw->fFit_Win = 1;
    StartChosenShow(pvw, open_dialog(pvw, frameOf(pvw->hwndMain)));
}

void StartChosenShow(WINDATA* pvw, const OpenChoice& chosen)
{
    if (chosen.names.empty())
        return;
    StartSlideShow(pvw, chosen.dir, chosen.names, chosen.delay);
    ShowingFiles(pvw);
}

bool IsPictureFile(const std::string& path)
{
    if (path.size() < 4)
        return false;
    const char* ext = path.c_str() + path.size() - 4;
    return strcasecmp(ext, ".bmp") == 0 || strcasecmp(ext, ".png") == 0;
}

void OpenFiles(WINDATA* pvw, const std::vector<std::string>& paths)
{
    if (pvw == pwsave) {
        OpenFilesInNewViewingWindow(paths);
        return;
    }
    // One show reads from one directory: that of the first picture.
    std::string dir;
    std::vector<std::string> names;
    for (const std::string& p : paths) {
        if (!IsPictureFile(p))
            continue;
        const std::string full =
            QFileInfo(QString::fromLocal8Bit(p.c_str())).absoluteFilePath().toLocal8Bit().toStdString();
        const std::size_t cut = full.rfind('/');
        const std::string d = cut == 0 ? "/" : full.substr(0, cut);
        if (dir.empty())
            dir = d;
        if (d == dir && full.size() - cut - 1 < sizeof(FILEDATA::szFName))
            names.push_back(full.substr(cut + 1));
        else
            std::fprintf(stderr, "korvanel: %s is not shown: the show takes pictures from %s\n", p.c_str(),
                         dir.c_str());
    }
    if (names.empty())
        return;
    pvw->fFit_Win = 1;
    StartSlideShow(pvw, dir, names, ps->usDelay);
    ShowingFiles(pvw);
}

void OpenFilesInNewViewingWindow(const std::vector<std::string>& paths)
{
    Frame* view = CreateViewingWindow();
    // Queued behind the window's first New, which would end a show begun earlier.
    post(view->hwnd(), WM_OPEN_FILES, fromPtr(new std::vector<std::string>(paths)));
}

std::size_t OpenPicturesAtStart(const std::vector<std::string>& paths)
{
    std::vector<std::string> shown;
    for (const std::string& p : paths) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0)
            console::message(p + ": " + std::strerror(errno));
        else if (!IsPictureFile(p))
            console::message(p + ": not shown: the viewing window shows .BMP and .png pictures");
        else
            shown.push_back(p); // one that cannot be read gets the reader's message in the show
    }
    if (!shown.empty())
        OpenFilesInNewViewingWindow(shown);
    return shown.size();
}
