// Desktop services for picture windows: message boxes, the window-position
// store, pointers, titles.
#pragma once

#include <string>

#include "platform/types.h"

class QWidget;
#include <QString>

namespace platform {

enum class Pointer { Default, Wait, Move, Align, Skew };

// An application-modal box with an OK button and the error icon, owned by the
// window; returns when it is closed. The text also goes to standard error, so
// that an unattended run leaves a trace.
void showErrorBox(Hwnd owner, const std::string& caption, const std::string& text);

// The same box with the information icon, for news that is not an error.
void showInfoBox(Hwnd owner, const std::string& caption, const std::string& text);

// A Yes/No question; true for Yes.
bool askYesNo(Hwnd owner, const std::string& caption, const std::string& text);

// The per-user window-position store, application "KORVANEL".
bool restoreWindowPos(QWidget* frame, const char* key);
void storeWindowPos(const QWidget* frame, const char* key);

void setPointer(Hwnd hwnd, Pointer p);

QString windowTitle(Hwnd hwnd);
void setWindowTitle(Hwnd hwnd, const QString& title);

} // namespace platform
