#include "run/stationrun.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QDateTime>
#include <QThread>
#include <QTimer>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <vector>

#include "catalogue/filing.h"
#include "shell/viewwindow.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "picture/bmpwrite.h"
#include "picture/recover.h"
#include "platform/profile.h"
#include "platform/savefile.h"
#include "platform/qtmessages.h"
#include "platform/signals.h"
#include "platform/window.h"
#include "records/errorbox.h"
#include "records/globals.h"
#include "records/messages.h"
#include "records/strings.h"
#include "run/cataloguerun.h"
#include "run/filingsettings.h"
#include "shell/menus.h"
#include "run/options.h"
#include "run/progress.h"
#include "run/receiversettings.h"
#include "run/runinput.h"
#include "run/runplaces.h"
#include "run/session.h"
#include "records/settingsfile.h"
#include "shell/mainwindow.h"

using namespace platform;

namespace {

// Where the profile and KORVEX go: the start directory, or where it cannot be
// written, the user's configuration and pictures directories. A Save whose
// folder cannot be used goes to the pictures directory's KORVEX.
struct Places {
    SettingsPlaces settings;
    std::string pictures;
    std::string fallbackPictures;
};

// The start directory as the bytes the system gives (a name need not be UTF-8).
std::string StartDirectory()
{
    std::vector<char> cwd(4096);
    while (!::getcwd(cwd.data(), cwd.size()))
        if (errno != ERANGE)
            return QFile::encodeName(QDir::currentPath()).toStdString();
        else
            cwd.resize(cwd.size() * 2);
    return cwd.data();
}

Places ChoosePlaces()
{
    const std::string cwd = StartDirectory();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath();
    Places places;
    places.settings = ChooseSettingsPlaces(cwd, QFile::encodeName(config).toStdString());
    places.fallbackPictures = QFile::encodeName(pictures + "/KORVEX").toStdString();
    if (::access(cwd.c_str(), W_OK) == 0) {
        places.pictures = cwd;
        return places;
    }
    QDir().mkpath(config);
    QDir().mkpath(pictures);
    places.pictures = QFile::encodeName(pictures).toStdString();
    return places;
}

// Tells the user: on standard error, and in a box once the window exists
// when there is a display (the box also writes to standard error).
void Tell(bool haveDisplay, std::uint16_t caption, const std::string& text)
{
    if (text.empty())
        return;
    if (!haveDisplay) {
        console::message(LoadString(caption) + ": " + text);
        return;
    }
    QTimer::singleShot(0, [caption, text] {
        if (hwndsave)
            post(hwndsave, WM_SHOW_ERROR, makeLong(caption, StoreErrorText(text)), makeLong(kStoredText, 0x40));
    });
}

bool WriteSettingsTo(const SettingsPlaces& places, bool haveDisplay)
{
    const std::string error = WriteSettingsFile(places, *ps, &StoreReceiverSettings);
    if (error.empty())
        return true;
    const std::string text = "The settings could not be written to " + places.write + ": " + error;
    if (haveDisplay)
        showErrorBox(0, "Settings not saved", text);
    else
        console::message(text);
    return false;
}

// When this process started, from /proc (milliseconds since the epoch).
long long ProcessStartMs()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            startTicks = std::stoull(field);
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    const double ageSeconds = uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return QDateTime::currentMSecsSinceEpoch() - static_cast<long long>(ageSeconds * 1000.0);
}

void PlaceMainWindow(Frame* frame)
{
    if (restoreWindowPos(frame, "MAIN"))
        return;
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    const int W = desk.width(), H = desk.height();
    frame->setGeometry(desk.x() + W / 4, desk.y() + H / 4, W / 2, H / 2);
    frame->setWindowState(Qt::WindowMaximized);
}

// For measuring start-up: once the window shows its first picture, the
// program closes the orderly way.
void CloseWhenShown()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (pwsave && pwsave->hbm) {
            timer->stop();
            console::message("shown after " + std::to_string(QDateTime::currentMSecsSinceEpoch() - ProcessStartMs()) +
                             " ms");
            post(hwndsave, WM_CLOSE);
        }
    });
    timer->start(1);
}

// How many threads can run at once, up to wanted: each waits until all are
// counted, so a process limit shows here and not halfway through a paint.
int StartableThreads(int wanted, std::string& why)
{
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < wanted; ++i) {
        try {
            threads.emplace_back([&] {
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return done; });
            });
        } catch (const std::system_error& e) {
            why = e.what();
            break;
        }
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    released.notify_all();
    for (std::thread& t : threads)
        t.join();
    return static_cast<int>(threads.size());
}

// The threads a run needs at once: the sound thread, the background worker,
// the recorder and a short-lived one that opens the input, and the helpers
// Qt's raster painting divides large fills among (as many as the cores, from
// 5 cores half as many, 4 to 8). Qt waits forever for a helper that could not
// be started, so a run with fewer must not begin.
int ThreadsNeeded()
{
    const int cores = std::max(1, QThread::idealThreadCount());
    return 4 + (cores > 4 ? std::clamp(cores / 2, 4, 8) : cores);
}

} // namespace

int KorvanelMain(int argc, char** argv)
{
    Options options;
    std::string error;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!ParseOptions(args, options, error)) {
        std::fprintf(stderr, "korvanel: %s\n\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("KORVANEL " KORVANEL_VERSION);
        return 0;
    }
    // A reader of standard output that has gone is said once; the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
    installQtMessageFilter();
    // Without a display the program still runs, offscreen. An empty variable
    // (DISPLAY= in a service's environment) names no display either.
    const auto given = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    const bool displayNamed = given("DISPLAY") || given("WAYLAND_DISPLAY");
    const bool platformChosen = given("QT_QPA_PLATFORM");
    if (!platformChosen) {
        // A display that cannot be opened (a stale DISPLAY) is run without, as no display.
        setenv("QT_QPA_PLATFORM",
               !displayNamed              ? "offscreen"
               : given("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen"
                                          : "xcb;offscreen",
               1);
    }

    DUMMYPOINTER.x = 9999;
    hwndsave = 0;
    auto fax = std::make_unique<FAXDATA>();
    px = fax.get();

    // The window's painting and the reception need threads: where a process
    // limit leaves too few, the program ends at once, saying so.
    std::string why;
    if (const int needed = ThreadsNeeded(), startable = StartableThreads(needed, why); startable < needed) {
        if (startable == 0)
            console::message("No thread can be started (" + why + "): the program cannot run");
        else
            console::message("Only " + std::to_string(startable) + (startable == 1 ? " thread" : " threads") +
                             " can be started at once (" + why + "); the program needs " + std::to_string(needed) +
                             " and cannot run");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("korvanel");
    // From here on SIGINT, SIGTERM and SIGHUP end the program in order, also
    // while the input has not sent anything yet.
    // In automatic mode the picture in progress is ended and saved first, as
    // at the end of the input; a second signal closes at once.
    onTerminationSignal([] {
        static bool ending = false;
        if (!hwndsave)
            return;
        Session& s = CurrentSession();
        if (!ending && pwsave && pwsave->fAuto && pwsave->fPicyStarted && !pwsave->fSaveDone) {
            ending = true;
            console::message("Ending: the picture in progress is saved first");
            s.exitAtEnd = true;
            if (s.saveRequested)
                s.inputEnded = true; // the save under way closes the program when done
            else
                post(hwndsave, WM_INPUT_ENDED);
            return;
        }
        post(hwndsave, WM_CLOSE);
    });
    const bool haveDisplay = QGuiApplication::platformName() != "offscreen";
    if (displayNamed && !haveDisplay && !platformChosen)
        console::message(std::string("The display ") + (given("DISPLAY") ? std::getenv("DISPLAY") : "") +
                         " could not be opened; running without windows");
    const QScreen* screen = QGuiApplication::primaryScreen();
    lColours = screen && screen->depth() < 31 ? (1L << screen->depth()) : (1L << 24);
    fPalMan = false; // true-colour displays have no palette manager

    auto settings = std::make_unique<SAVDATA>();
    ps = settings.get();
    Places places = ChoosePlaces();
    std::snprintf(gProgPath, sizeof gProgPath, "%s", places.pictures.c_str());
    std::string configFile;
    if (!ApplyRunPlaces(options, configFile, error)) {
        console::message(error);
        return 2;
    }
    if (!configFile.empty())
        places.settings.read = places.settings.write = configFile;
    SetFallbackPictureFolder(places.fallbackPictures);
    // A settings file without write permission is kept as it is.
    std::string settingsTarget;
    mode_t settingsMode = 0;
    const bool keepSettingsFile =
        savefile::CheckReplaceable(places.settings.write, settingsTarget, settingsMode) == EACCES;
    if (keepSettingsFile)
        console::message("The settings file " + places.settings.write +
                         " may not be written: it is kept as it is, and this run's settings are not saved");
    const SettingsLoad load = LoadSettingsFile(places.settings.read, *ps);
    fInit = load.defaults;
    LoadReceiverSettings(Profile::load(places.settings.read));
    OverrideFrontEnd(options.frontEnd);
    OverrideFiling(options.saveFormat, options.rejectBelow);
    const std::string korvex =
        CurrentSession().pictureDir.empty() ? places.pictures + "/KORVEX" : CurrentSession().pictureDir;
    if (options.list)
        return ListPictures(korvex, options.pictures);
    if (!options.galleryDir.empty())
        return MakeGallery(options.galleryDir);

    RunInput input;
    if (!ConfigureInput(options, input, error)) {
        console::message(error);
        return 2;
    }
    if (!StartStationRun({options.stations, options.station, options.rig, options.clockStart}, error)) {
        console::message(error);
        return 2;
    }

    // Nobody answers a dialog without a display, in the demo, or in a file
    // run that ends by itself.
    CurrentSession().unattended = !haveDisplay || options.demo || (!options.input.empty() && options.exitAtEnd);
    Frame* frame = createFrame("Korvanel        ", MainMenuTable(), &MainWindowProc);
    if (!frame)
        return 1;
    if (CurrentSession().cannotRun) { // said already; nothing was received
        hwndsave = 0;
        delete frame;
        return 1;
    }
    PlaceMainWindow(frame);
    frame->show();
    frame->activateWindow();
    Tell(haveDisplay, IDS_SETTINGS_NOT_READ, load.problem);
    Tell(haveDisplay, IDS_PICTURES_RECOVERED, DescribeRecovery(RecoverInterruptedSaves(korvex), korvex));
    for (const std::string& note : catalogue::PrepareCatalogue(korvex))
        console::message(note);
    StartInputRun(options, frame->hwnd());
    StartStationTimer(frame->hwnd());
    OpenPicturesAtStart(options.pictures);
    if (std::getenv("KORVANEL_CLOSE_WHEN_SHOWN"))
        CloseWhenShown();

    QApplication::exec();
    StopProgress();
    StopStationRun();

    storeWindowPos(frame, "MAIN");
    hwndsave = 0;
    delete frame;
    RestoreUserFormat(input);
    const bool settingsWritten = keepSettingsFile || WriteSettingsTo(places.settings, haveDisplay);
    ps = nullptr;
    px = nullptr;
    if (const int refused = CurrentSession().exitCode; refused != 0)
        return refused;
    return settingsWritten && !RunFailed() ? 0 : 1;
}
