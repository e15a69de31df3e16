#include "platform/desktop.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QSettings>

#include <cstdio>

#include "platform/console.h"
#include "platform/pointers.h"
#include "platform/window.h"

namespace platform {

void showErrorBox(Hwnd owner, const std::string& caption, const std::string& text)
{
    console::message(caption + ": " + text);
    Frame* f = frameOf(owner);
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, f);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void showInfoBox(Hwnd owner, const std::string& caption, const std::string& text)
{
    Frame* f = frameOf(owner);
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, f);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool askYesNo(Hwnd owner, const std::string& caption, const std::string& text)
{
    Frame* f = frameOf(owner);
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, f);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

bool restoreWindowPos(QWidget* frame, const char* key)
{
    QSettings store("KORVANEL", "KORVANEL");
    const QByteArray g = store.value(key).toByteArray();
    return !g.isEmpty() && frame->restoreGeometry(g);
}

void storeWindowPos(const QWidget* frame, const char* key)
{
    QSettings store("KORVANEL", "KORVANEL");
    store.setValue(key, frame->saveGeometry());
}

void setPointer(Hwnd hwnd, Pointer p)
{
    Frame* f = frameOf(hwnd);
    if (!f)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (p) {
    case Pointer::Wait: shape = Qt::WaitCursor; break;
    case Pointer::Move: shape = Qt::SizeAllCursor; break;
    case Pointer::Align: f->client()->setCursor(alignPointer()); return;
    case Pointer::Skew: f->client()->setCursor(skewPointer()); return;
    case Pointer::Default: break;
    }
    f->client()->setCursor(shape);
}

QString windowTitle(Hwnd hwnd)
{
    Frame* f = frameOf(hwnd);
    return f ? f->windowTitle() : QString();
}

void setWindowTitle(Hwnd hwnd, const QString& title)
{
    if (Frame* f = frameOf(hwnd))
        f->setWindowTitle(title);
}

} // namespace platform
