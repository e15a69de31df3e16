// The dialog "Open Korvanel Faxes" (template 300): a mounted file system in
// place of a drive, a directory, one or more picture files listed by their
// long names, and the slide-show delay. Open replaces the window's show with
// the selected files. It works on absolute paths and never changes the
// process's current directory, which the worker relies on while it saves.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "records/windata.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// Control ids, also the controls' object names.
enum : int {
    DID_DRIVES = 301,
    DID_DIRS = 302,
    DID_FILES = 303,
    DID_DELAY = 304,
    DID_OPEN = 305,
    DID_CANCEL = 306,
    DID_HELP = 307,
};

// What Open chose: files of one directory, in list order, and the delay.
struct OpenChoice {
    std::string dir;
    std::vector<std::string> names;
    std::uint16_t delay = 0;
};

class OpenDialog : public QDialog {
    Q_OBJECT
public:
    OpenDialog(WINDATA* pvw, QWidget* owner);
    ~OpenDialog() override;

    // Rebuilds the drive and directory boxes for the working path; an
    // unreadable directory sends it back to the received-picture directory.
    // Returns the number of subdirectories listed.
    int FillDirListBox();
    // Rebuilds the file list for the working path, scrolled to its end.
    void FillFileListBox();
    const std::string& workingPath() const { return path_; }
    // The files chosen by Open (none before it, or after Cancel).
    const OpenChoice& choice() const { return choice_; }

private:
    void driveChanged();
    void dirChanged();
    void refill(bool dropOpen);
    void openPressed();

    WINDATA* pvw_;
    OpenChoice choice_;
    std::string path_; // the working directory, absolute
    bool fInit = false;
    QComboBox* drives_;
    QComboBox* dirs_;
    QListWidget* files_;
    QLineEdit* delay_;
    QPushButton* open_;
};

// Runs the dialog modally over owner: the files chosen, none when the user
// cancelled or chose nothing.
OpenChoice open_dialog(WINDATA* pvw, QWidget* owner);
