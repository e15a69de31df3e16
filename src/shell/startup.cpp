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

#include "platform/console.h"
#include "platform/desktop.h"
#include "platform/profile.h"
#include "platform/qtmessages.h"
#include "platform/signals.h"
#include "platform/window.h"
#include "records/globals.h"
#include "shell/mainwindow.h"
#include "shell/menus.h"
#include "shell/options.h"
#include "shell/progress.h"
#include "shell/receiversettings.h"
#include "shell/runinput.h"
#include "shell/runplaces.h"
#include "shell/session.h"

using namespace platform;

namespace {

// Where the profile and KORVEX go: the start directory, or where it cannot be
// written, the user's configuration and pictures directories.
struct Places {
    std::string profile;
    std::string pictures;
};

Places ChoosePlaces()
{
    const QString cwd = QDir::currentPath();
    if (::access(cwd.toLocal8Bit().constData(), W_OK) == 0)
        return {(cwd + "/korvanel.ini").toStdString(), cwd.toStdString()};
    QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath();
    QDir().mkpath(config);
    QDir().mkpath(pictures);
    return {(config + "/korvanel.ini").toStdString(), pictures.toStdString()};
}

void LoadSettingsFrom(const std::string& path)
{
    const Profile profile = Profile::load(path);
    LoadReceiverSettings(profile);
    const auto entry = profile.binary("KORVANEL", "PARMS");
    fInit = !(entry && LoadSettings(*ps, entry->data(), entry->size()));
    if (fInit)
        SetDefaultSettings(*ps);
}

bool WriteSettingsTo(const std::string& path, bool haveDisplay)
{
    Profile profile = Profile::load(path);
    profile.setBinary("KORVANEL", "PARMS", reinterpret_cast<const std::uint8_t*>(ps), sizeof(SAVDATA));
    StoreReceiverSettings(profile);
    const std::string error = profile.save(path);
    if (error.empty())
        return true;
    const std::string text = "The settings could not be written to " + path + ": " + error;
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
    // Without a display the program still runs, offscreen.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    DUMMYPOINTER.x = 9999;
    hwndsave = 0;
    auto fax = std::make_unique<FAXDATA>();
    px = fax.get();

    QApplication app(argc, argv);
    QApplication::setApplicationName("korvanel");
    const bool haveDisplay = QGuiApplication::platformName() != "offscreen";
    const QScreen* screen = QGuiApplication::primaryScreen();
    lColours = screen && screen->depth() < 31 ? (1L << screen->depth()) : (1L << 24);
    fPalMan = false; // true-colour displays have no palette manager

    auto settings = std::make_unique<SAVDATA>();
    ps = settings.get();
    Places places = ChoosePlaces();
    std::snprintf(gProgPath, sizeof gProgPath, "%s", places.pictures.c_str());
    if (!ApplyRunPlaces(options, places.profile, error)) {
        console::message(error);
        return 2;
    }
    LoadSettingsFrom(places.profile);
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
    onTerminationSignal([] {
        if (hwndsave)
            post(hwndsave, WM_CLOSE);
    });
    StartInputRun(options, frame->hwnd());
    if (std::getenv("KORVANEL_CLOSE_WHEN_SHOWN"))
        CloseWhenShown();

    QApplication::exec();
    StopProgress();

    storeWindowPos(frame, "MAIN");
    hwndsave = 0;
    delete frame;
    RestoreUserFormat(input);
    const bool settingsWritten = WriteSettingsTo(places.profile, haveDisplay);
    ps = nullptr;
    px = nullptr;
    return settingsWritten && !RunFailed() ? 0 : 1;
}
