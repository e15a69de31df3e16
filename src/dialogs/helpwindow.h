// The window in which a help instance shows its panels: "Help for Korvanel",
// an HTML view with Contents, Back and Forward, and the help window's own
// Help menu (Using help, Keys help, Help contents). Links between panels are
// followed in place; an "inform:" link is handed to the owning picture
// window as HM_INFORM.
#pragma once

#include <QMainWindow>
#include <QString>

#include "platform/types.h"

class QTextBrowser;
class QUrl;

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    HelpWindow(platform::Hwnd owner, const QString& folder);

    // Shows panel `name` ("717", "contents", "using"); false when the folder
    // has no such panel.
    bool showPanel(const QString& name);
    // The panel on show, empty when none.
    QString panelShown() const;
    QTextBrowser* browser() const { return browser_; }
    // While a modal dialog is open, the help window is lent to it, so that
    // the dialog does not block it; it stays when the dialog closes.
    // nullptr: on its own again.
    void lendTo(QWidget* modal);

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void followLink(const QUrl& url);
    void showKeysHelp();

    platform::Hwnd owner_;
    QString folder_;
    QTextBrowser* browser_;
    bool lent_ = false;
};
