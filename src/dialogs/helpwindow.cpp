#include "dialogs/helpwindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include "dialogs/help.h"
#include "dialogs/helptables.h"
#include "platform/messaging.h"

HelpWindow::HelpWindow(platform::Hwnd owner, const QString& folder)
    : owner_(owner), folder_(folder), browser_(new QTextBrowser(this))
{
    setWindowTitle("Help for Korvanel");
    setAttribute(Qt::WA_DeleteOnClose, false);
    browser_->setOpenLinks(false);
    browser_->setSearchPaths({folder_});
    setCentralWidget(browser_);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);

    QToolBar* bar = addToolBar("Navigation");
    bar->setMovable(false);
    bar->addAction("Contents", this, [this] { showPanel("contents"); });
    QAction* back = bar->addAction("Back", browser_, &QTextBrowser::backward);
    QAction* forward = bar->addAction("Forward", browser_, &QTextBrowser::forward);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&Using help", this, [this] { showPanel("using"); });
    help->addAction("&Keys help", this, &HelpWindow::showKeysHelp);
    help->addAction("Help &contents", this, [this] { showPanel("contents"); });
    resize(620, 680);
}

bool HelpWindow::showPanel(const QString& name)
{
    const QString file = QDir(folder_).filePath(name + ".html");
    if (!QFileInfo::exists(file))
        return false;
    browser_->setSource(QUrl::fromLocalFile(file));
    show();
    raise();
    activateWindow();
    return true;
}

void HelpWindow::lendTo(QWidget* modal)
{
    winId(); // the native window, to which the dialog's is tied
    lent_ = modal && modal->windowHandle();
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(lent_ ? modal->windowHandle() : nullptr);
}

void HelpWindow::hideEvent(QHideEvent* e)
{
    QMainWindow::hideEvent(e);
    // Hidden with the dialog it was lent to, not by the user: shown again,
    // on its own.
    if (lent_ && !isHidden()) {
        lendTo(nullptr);
        QTimer::singleShot(0, this, [this] {
            if (!isHidden())
                show();
        });
    }
}

QString HelpWindow::panelShown() const
{
    if (!isVisible() || browser_->source().isEmpty())
        return {};
    return QFileInfo(browser_->source().toLocalFile()).completeBaseName();
}

void HelpWindow::followLink(const QUrl& url)
{
    if (url.scheme() == "inform") {
        // The owning window plays the sample sound.
        platform::post(owner_, HM_INFORM, url.path().toUInt(), 0);
        return;
    }
    const QUrl target = browser_->source().resolved(url);
    if (target.isLocalFile()) {
        showPanel(QFileInfo(target.toLocalFile()).completeBaseName());
        return;
    }
    QDesktopServices::openUrl(url);
}

void HelpWindow::showKeysHelp()
{
    // The window names its keys panel.
    const platform::MResult panel = platform::send(owner_, HM_QUERY_KEYS_HELP, 0, 0);
    showPanel(QString::number(panel != 0 ? panel : kKeysHelpPanel));
}
