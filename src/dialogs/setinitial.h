// The modal dialog "Set Initial Parameters" (dialog 700): the audio input the
// receiver is connected to, how far the computer's clock is from UTC, and
// whether bitmaps are saved compressed. Settings change only on OK.
#pragma once

#include <QDialog>
#include <cstdint>

#include "records/windata.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;

enum : int {
    kInitialOk = 707,
    kInitialCancel = 708,
};

// A clock difference as the dialog shows it: magnitudes and a direction.
struct ClockDifference {
    std::uint32_t hours = 0;
    std::uint32_t minutes = 0;
    bool behind = true; // the computer's clock is behind UTC
};

// The difference between the computer's clock and UTC that the system's
// time zone gives at `now`: a clock on UTC+2 is 2 hours ahead.
ClockDifference ZoneClockDifference(std::int64_t now);

class SetInitialDialog : public QDialog {
    Q_OBJECT
public:
    // `start`, when given, is shown in place of the stored clock difference
    // (the first run offers the time zone's own).
    SetInitialDialog(WINDATA* pvw, QWidget* owner = nullptr, const ClockDifference* start = nullptr);

    QWidget* control(int id) const;
    // The help panel that F1 or Help shows with the focus where it is now.
    int helpPanel() const;

public slots:
    void accept() override;
    void reject() override;

private:
    void build();

    WINDATA* pvw_;
    QRadioButton* lineIn_ = nullptr;     // 701
    QRadioButton* microphone_ = nullptr; // 702
    QSpinBox* hours_ = nullptr;          // 703
    QSpinBox* minutes_ = nullptr;        // 704
    QSpinBox* direction_ = nullptr;      // 705: 0 "ahead of", 1 "behind"
    QCheckBox* compress_ = nullptr;      // 706
};

// Opens the dialog modally; 707 for OK, 708 for Cancel.
int RunSetInitialDialog(QWidget* owner, WINDATA* pvw, const ClockDifference* start = nullptr);
