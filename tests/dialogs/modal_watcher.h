// Answers the modal boxes and dialogs that appear while a test runs: message
// boxes are recorded and closed with OK, other dialogs are handed to
// onDialog (or rejected when it is not set).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <vector>

// A window's orderly end asks the application's loops to end; until the
// application loop has run again every modal loop would end at once. Runs it
// once, empty.
inline void AllowModalLoops()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

class ModalWatcher : public QObject {
public:
    struct Box {
        QString title, text;
        QMessageBox::Icon icon;
    };

    ModalWatcher()
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, &ModalWatcher::tick);
        timer_.start();
    }

    std::vector<Box> boxes;
    std::vector<QString> dialogs;           // titles of the other dialogs seen
    std::function<void(QDialog*)> onDialog; // called once per dialog

    int count(const QString& text) const
    {
        int n = 0;
        for (const Box& b : boxes)
            n += b.text == text;
        return n;
    }

private:
    void tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxes.push_back(Box{box->windowTitle(), box->text(), box->icon()});
            box->done(QMessageBox::Ok);
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || seen_.contains(dialog))
            return;
        seen_.insert(dialog);
        connect(dialog, &QObject::destroyed, this, [this, dialog] { seen_.remove(dialog); });
        dialogs.push_back(dialog->windowTitle());
        if (onDialog)
            onDialog(dialog);
        else
            dialog->reject();
    }

    QTimer timer_;
    QSet<QDialog*> seen_;
};
