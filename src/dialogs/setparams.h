// The modal dialog "Set Parameters" (dialog 100): lines per minute, dots per
// line or IOC, picture length, grey definition, bits per sample and samples
// per second. It edits the settings record in place on OK, after checking
// every field against the table of setting limits, and tells its caller
// whether the picture must be made anew.
#pragma once

#include <QDialog>
#include <cstdint>

#include "records/windata.h"

class QComboBox;
class QLineEdit;

// What the dialog asks of the display: its colours, whether it has a palette
// manager, and its vertical and horizontal resolutions in pels per metre.
struct DisplayFacts {
    long lColours = 0;
    bool fPalMan = false;
    double vertical = 1.0;
    double horizontal = 1.0;
};

// The display the program runs on: lColours and fPalMan from start-up, the
// resolutions of the primary screen.
DisplayFacts CurrentDisplayFacts();

enum : int {
    kParamsChanged = 106,   // OK changed a value: the caller makes a new picture
    kParamsUnchanged = 107, // Cancel, or OK with nothing changed
};

class SetParamsDialog : public QDialog {
    Q_OBJECT
public:
    SetParamsDialog(WINDATA* pvw, const DisplayFacts& display, QWidget* owner = nullptr);

    // The control with a dialog id (101 to 115), or nullptr.
    QWidget* control(int id) const;
    // The help panel that F1 or Help shows with the focus where it is now.
    int helpPanel() const;

public slots:
    void accept() override; // OK: check, store, recompute
    void reject() override; // Cancel, Escape, or the program ending: usIOC back

private:
    void build();
    void fill();
    void onDotsEdited();
    void onIocEdited(const QString& text);
    // Checks every field; on a refusal shows why, focuses the field, false.
    bool checkFields();
    int store();
    void refuse(QWidget* field, const std::string& message);

    WINDATA* pvw_;
    DisplayFacts display_;
    bool fIgnore = false;
    std::uint32_t usIOCSave = 0;
    // Values read by checkFields for store.
    unsigned lines_ = 0, dots_ = 0, bits_ = 0, rate_ = 0, maxLines_ = 0;

    QComboBox* linesmin_ = nullptr;   // 101
    QLineEdit* linepels_ = nullptr;   // 102
    QLineEdit* maxlines_ = nullptr;   // 103
    QComboBox* samprate_ = nullptr;   // 104
    QComboBox* grey_ = nullptr;       // 110
    QComboBox* sampleBits_ = nullptr; // 113
    QComboBox* ioc_ = nullptr;        // 114
};

// Opens the dialog modally over owner for the window's record; 106 or 107.
int RunSetParamsDialog(QWidget* owner, WINDATA* pvw);
