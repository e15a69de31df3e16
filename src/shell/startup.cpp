#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QDateTime>
#include <QTimer>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "shell/viewwindow.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "picture/bmpwrite.h"
#include "picture/recover.h"
#include "platform/profile.h"
#include "platform/qtmessages.h"
#include "platform/signals.h"
#include "platform/window.h"
#include "records/errorbox.h"
#include "records/globals.h"
#include "records/messages.h"
#include "records/strings.h"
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

Places ChoosePlaces()
{
    const QString cwd = QDir::currentPath();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath();
    Places places;
    places.settings = ChooseSettingsPlaces(cwd.toStdString(), config.toStdString());
    places.fallbackPictures = (pictures + "/KORVEX").toStdString();
    if (::access(cwd.toLocal8Bit().constData(), W_OK) == 0) {
        places.pictures = cwd.toStdString();
        return places;
    }
    QDir().mkpath(config);
    QDir().mkpath(pictures);
    places.pictures = pictures.toStdString();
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
    installQtMessageFilter();
    // Without a display the program still runs, offscreen. An empty variable
    // (DISPLAY= in a service's environment) names no display either.
    const auto given = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!given("QT_QPA_PLATFORM") && !given("DISPLAY") && !given("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    DUMMYPOINTER.x = 9999;
    hwndsave = 0;
    auto fax = std::make_unique<FAXDATA>();
    px = fax.get();

    QApplication app(argc, argv);
    QApplication::setApplicationName("korvanel");
    // From here on SIGINT, SIGTERM and SIGHUP end the program in order, also
    // while the input has not sent anything yet.
    onTerminationSignal([] {
        if (hwndsave)
            post(hwndsave, WM_CLOSE);
    });
    const bool haveDisplay = QGuiApplication::platformName() != "offscreen";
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
    const SettingsLoad load = LoadSettingsFile(places.settings.read, *ps);
    fInit = load.defaults;
    LoadReceiverSettings(Profile::load(places.settings.read));
    OverrideFrontEnd(options.frontEnd);

    RunInput input;
    if (!ConfigureInput(options, input, error)) {
        console::message(error);
        return 2;
    }

    // Nobody answers a dialog without a display, in the demo, or in a file
    // run that ends by itself.
    CurrentSession().unattended = !haveDisplay || options.demo || (!options.input.empty() && options.exitAtEnd);
    Frame* frame = createFrame("Korvanel        ", MainMenuTable(), &MainWindowProc);
    if (!frame)
        return 1;
    PlaceMainWindow(frame);
    frame->show();
    frame->activateWindow();
    Tell(haveDisplay, IDS_SETTINGS_NOT_READ, load.problem);
    const std::string korvex =
        CurrentSession().pictureDir.empty() ? places.pictures + "/KORVEX" : CurrentSession().pictureDir;
    Tell(haveDisplay, IDS_PICTURES_RECOVERED, DescribeRecovery(RecoverInterruptedSaves(korvex), korvex));
    StartInputRun(options, frame->hwnd());
    OpenPicturesAtStart(options.pictures);
    if (std::getenv("KORVANEL_CLOSE_WHEN_SHOWN"))
        CloseWhenShown();

    QApplication::exec();
    StopProgress();

    storeWindowPos(frame, "MAIN");
    hwndsave = 0;
    delete frame;
    RestoreUserFormat(input);
    const bool settingsWritten = WriteSettingsTo(places.settings, haveDisplay);
    ps = nullptr;
    px = nullptr;
    if (const int refused = CurrentSession().exitCode; refused != 0)
        return refused;
    return settingsWritten && !RunFailed() ? 0 : 1;
}
