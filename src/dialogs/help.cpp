#include "dialogs/help.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "dialogs/helptables.h"
#include "dialogs/helpwindow.h"
#include "platform/datafiles.h"
#include "platform/desktop.h"
#include "platform/messaging.h"
#include "platform/window.h"
#include "records/globals.h"
#include "records/messages.h"

namespace {

const char* const kHelpIdProperty = "korvanelHelpId";

std::string g_folder; // set by SetHelpFolder; empty: the data folder's "help"

QRect ScreenOf(const QWidget* w)
{
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// One window's help: a handle that takes HM_* requests, and the help window
// it opens on the first request.
class HelpInstance : public platform::Target, public std::enable_shared_from_this<HelpInstance> {
public:
    HelpInstance(platform::Hwnd owner, std::uint16_t window, QString folder)
        : owner_(owner), window_(window), folder_(std::move(folder))
    {
    }
    ~HelpInstance() override { delete view_.data(); }

    void post(const platform::Message& m) override
    {
        std::weak_ptr<HelpInstance> self = shared_from_this();
        QMetaObject::invokeMethod(qApp, [self, m] {
            if (auto s = self.lock())
                s->handle(m);
        });
    }
    platform::MResult send(const platform::Message& m) override { return handle(m); }

    std::uint16_t window() const { return window_; }
    QString panelShown() const { return view_ ? view_->panelShown() : QString(); }

private:
    platform::MResult handle(const platform::Message& m)
    {
        switch (m.msg) {
        case HM_DISPLAY_HELP:
            return show(m.mp1 == 0 ? QString("using") : QString::number(static_cast<unsigned>(m.mp1))) ? 0 : 1;
        case HM_EXT_HELP: return show(QString::number(GeneralHelpPanel(window_))) ? 0 : 1;
        case HM_HELP_CONTENTS: return show("contents") ? 0 : 1;
        default: return 0;
        }
    }

    bool show(const QString& panel)
    {
        QWidget* modal = QApplication::activeModalWidget();
        const bool fresh = !view_;
        if (fresh)
            view_ = new HelpWindow(owner_, folder_);
        // A modal dialog blocks every window but its own: help asked for while
        // one is open is lent to the dialog, not owned by it, so it stays when
        // the dialog closes.
        view_->lendTo(modal);
        QWidget* anchor = modal ? modal : static_cast<QWidget*>(platform::frameOf(owner_));
        if (anchor && (fresh || (modal && view_->frameGeometry().intersects(modal->frameGeometry())))) {
            // Placed by its frame; sized by what the frame holds.
            const QSize frame = view_->frameGeometry().size() - view_->size();
            const QRect place = HelpPlace(view_->frameGeometry().size(), anchor->frameGeometry(), ScreenOf(anchor));
            view_->resize(place.size() - frame);
            view_->move(place.topLeft());
        }
        return view_->showPanel(panel);
    }

    platform::Hwnd owner_;
    std::uint16_t window_;
    QString folder_;
    QPointer<HelpWindow> view_;
};

std::map<platform::Hwnd, std::shared_ptr<HelpInstance>> g_instances;

HelpInstance* InstanceOf(const WINDATA* pvw)
{
    if (!pvw || !pvw->fHelpEnabled)
        return nullptr;
    auto it = g_instances.find(pvw->hwndHelp);
    return it == g_instances.end() ? nullptr : it->second.get();
}

const WINDATA* RecordOf(platform::Hwnd hwnd)
{
    return static_cast<const WINDATA*>(platform::windowPtr(hwnd));
}

// F1 on a highlighted menu item or submenu title: the item's panel from the
// window's subtable, else the window's general panel.
class MenuHelpFilter : public QObject {
public:
    MenuHelpFilter(QObject* parent, platform::Hwnd hwnd, platform::Menu* menu, std::uint16_t window)
        : QObject(parent), hwnd_(hwnd), menu_(menu), window_(window)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1)
            return false;
        QAction* active = nullptr;
        if (auto* m = qobject_cast<QMenu*>(watched))
            active = m->activeAction();
        else if (auto* b = qobject_cast<QMenuBar*>(watched))
            active = b->activeAction();
        std::uint16_t panel = active ? HelpPanelFor(window_, static_cast<std::uint16_t>(menu_->commandOf(active))) : 0;
        if (panel == 0)
            panel = GeneralHelpPanel(window_);
        HelpShowPanel(RecordOf(hwnd_), panel);
        return true;
    }

private:
    platform::Hwnd hwnd_;
    platform::Menu* menu_;
    std::uint16_t window_;
};

// F1 pressed anywhere in a dialog, whichever control has the focus.
class DialogHelpKey : public QObject {
public:
    DialogHelpKey(QDialog* dialog, std::function<void()> show)
        : QObject(dialog), dialog_(dialog), show_(std::move(show))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || (w != dialog_ && !dialog_->isAncestorOf(w)))
            return false;
        show_();
        return true;
    }

private:
    QDialog* dialog_;
    std::function<void()> show_;
};

void InstallWindowKeys(const WINDATA* pvw, std::uint16_t window)
{
    platform::Frame* frame = platform::frameOf(pvw->hwndMain);
    if (!frame)
        return;
    const platform::Hwnd hwnd = pvw->hwndMain;
    auto* filter = new MenuHelpFilter(frame, hwnd, &frame->menu(), window);
    QMenuBar* bar = frame->menu().bar();
    bar->installEventFilter(filter);
    for (QMenu* m : bar->findChildren<QMenu*>())
        m->installEventFilter(filter);
    // F1 elsewhere in the window: its general help.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), frame);
    QObject::connect(f1, &QShortcut::activated, frame,
                     [hwnd] { platform::post(hwnd, platform::WM_COMMAND, CMD_GENERAL_HELP, 0); });
}

} // namespace

QRect HelpPlace(QSize preferred, QRect anchor, QRect screen)
{
    // Narrower than this the panels read badly: rather cover the anchor.
    constexpr int kNarrowest = 320;
    const int roomRight = screen.right() - anchor.right();
    const int roomLeft = anchor.left() - screen.left();
    const int height = std::min(preferred.height(), screen.height());
    const int top = std::clamp(anchor.top(), screen.top(), screen.bottom() + 1 - height);
    const bool right = roomRight >= std::min(preferred.width(), kNarrowest) || roomRight >= roomLeft;
    const int room = right ? roomRight : roomLeft;
    if (room < std::min(preferred.width(), kNarrowest)) {
        // No side has room: against the screen's edge on the roomier side.
        const int width = std::min(preferred.width(), screen.width());
        return QRect(right ? screen.right() + 1 - width : screen.left(), top, width, height);
    }
    const int width = std::min(preferred.width(), room);
    return QRect(right ? anchor.right() + 1 : anchor.left() - width, top, width, height);
}

void SetHelpFolder(const std::string& path)
{
    g_folder = path;
}

std::string HelpFolder()
{
    if (!g_folder.empty())
        return g_folder;
    return QDir(platform::dataFolder()).filePath("help").toStdString();
}

void HelpInit(WINDATA* pvw)
{
    pvw->fHelpEnabled = 0;
    pvw->hwndHelp = 0;
    const QString folder = QString::fromStdString(HelpFolder());
    if (!QFileInfo::exists(QDir(folder).filePath("contents.html"))) {
        platform::showErrorBox(pvw->hwndMain, "Initialization Error", "Cannot create help instance");
        return;
    }
    const std::uint16_t window = pvw == pwsave ? HELP_MAIN_WINDOW : HELP_VIEW_WINDOW;
    auto instance = std::make_shared<HelpInstance>(pvw->hwndMain, window, folder);
    pvw->hwndHelp = platform::registerWindow(instance);
    g_instances[pvw->hwndHelp] = instance;
    InstallWindowKeys(pvw, window);
    pvw->fHelpEnabled = 1;
}

void HelpDestroy(WINDATA* pvw)
{
    if (pvw->hwndHelp == 0)
        return;
    platform::unregisterWindow(pvw->hwndHelp);
    g_instances.erase(pvw->hwndHelp);
    pvw->hwndHelp = 0;
    pvw->fHelpEnabled = 0;
}

void HelpCommand(const WINDATA* pvw, std::uint32_t cmd)
{
    if (!InstanceOf(pvw))
        return;
    switch (cmd) {
    case CMD_USING_HELP: platform::send(pvw->hwndHelp, HM_DISPLAY_HELP, 0, 0); break;
    case CMD_GENERAL_HELP: platform::send(pvw->hwndHelp, HM_EXT_HELP, 0, 0); break;
    case CMD_HELP_CONTENTS: platform::send(pvw->hwndHelp, HM_HELP_CONTENTS, 0, 0); break;
    default: break;
    }
}

bool HelpShowPanel(const WINDATA* pvw, std::uint16_t panel)
{
    if (!InstanceOf(pvw) || panel == 0)
        return false;
    return platform::send(pvw->hwndHelp, HM_DISPLAY_HELP, panel, 0) == 0;
}

std::string HelpPanelShown(const WINDATA* pvw)
{
    HelpInstance* h = InstanceOf(pvw);
    return h ? h->panelShown().toStdString() : std::string();
}

void SetHelpId(QWidget* control, std::uint16_t id)
{
    control->setProperty(kHelpIdProperty, static_cast<unsigned>(id));
}

std::uint16_t DialogHelpPanel(const QWidget* dialog)
{
    const auto dialogId = static_cast<std::uint16_t>(dialog->property(kHelpIdProperty).toUInt());
    // The focused control, or the composite control it is part of.
    for (const QWidget* w = dialog->focusWidget(); w && w != dialog; w = w->parentWidget()) {
        const QVariant id = w->property(kHelpIdProperty);
        if (!id.isValid())
            continue;
        if (std::uint16_t panel = HelpPanelFor(dialogId, static_cast<std::uint16_t>(id.toUInt())))
            return panel;
        break;
    }
    return GeneralHelpPanel(dialogId);
}

void InstallDialogHelp(QDialog* dialog, std::uint16_t dialogId, const WINDATA* pvw, QAbstractButton* helpButton)
{
    SetHelpId(dialog, dialogId);
    const platform::Hwnd hwnd = pvw->hwndMain;
    auto showHelp = [dialog, hwnd] { HelpShowPanel(RecordOf(hwnd), DialogHelpPanel(dialog)); };
    new DialogHelpKey(dialog, showHelp);
    if (helpButton) {
        helpButton->setFocusPolicy(Qt::NoFocus);
        QObject::connect(helpButton, &QAbstractButton::clicked, dialog, showHelp);
    }
}
