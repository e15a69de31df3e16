#include "dialogs/setinitial.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <ctime>

#include "dialogs/buttonrow.h"
#include "dialogs/help.h"
#include "records/globals.h"

namespace {

// A spin button over a list of texts.
class TextSpinBox : public QSpinBox {
public:
    TextSpinBox(QStringList texts, QWidget* parent) : QSpinBox(parent), texts_(std::move(texts))
    {
        setRange(0, static_cast<int>(texts_.size()) - 1);
    }

protected:
    QString textFromValue(int value) const override { return texts_.value(value); }
    int valueFromText(const QString& text) const override { return static_cast<int>(texts_.indexOf(text)); }
    QValidator::State validate(QString& text, int&) const override
    {
        return texts_.contains(text) ? QValidator::Acceptable : QValidator::Intermediate;
    }

private:
    QStringList texts_;
};

// Changed by its arrows (and the arrow keys) only.
void ArrowsOnly(QSpinBox* spin, int id, Qt::Alignment align)
{
    spin->setObjectName(QString::number(id));
    spin->setAlignment(align);
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setReadOnly(true);
}

} // namespace

ClockDifference ZoneClockDifference(std::int64_t now)
{
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&t, &local);
    const long offset = local.tm_gmtoff; // seconds east of UTC: the clock is ahead
    ClockDifference d;
    const long magnitude = offset < 0 ? -offset : offset;
    d.hours = static_cast<std::uint32_t>(magnitude / 3600);
    d.minutes = static_cast<std::uint32_t>(magnitude % 3600 / 60);
    d.behind = offset <= 0;
    return d;
}

SetInitialDialog::SetInitialDialog(WINDATA* pvw, QWidget* owner, const ClockDifference* start)
    : QDialog(owner), pvw_(pvw)
{
    setObjectName("700");
    setWindowTitle("Set Initial Parameters");
    setModal(true);
    build();
    const SAVDATA& s = *ps;
    (s.ulConnectorType == 8 ? microphone_ : lineIn_)->setChecked(true);
    ClockDifference shown;
    shown.hours = s.ulHourDif;
    shown.minutes = s.ulMinDif;
    shown.behind = s.intTimeDif >= 0;
    if (start)
        shown = *start;
    direction_->setValue(shown.behind ? 1 : 0);
    hours_->setValue(static_cast<int>(std::min<std::uint32_t>(shown.hours, 24)));
    minutes_->setValue(static_cast<int>(std::min<std::uint32_t>(shown.minutes, 60)));
    compress_->setChecked(s.fCompress != 0);
}

void SetInitialDialog::build()
{
    lineIn_ = new QRadioButton("Line in");
    lineIn_->setObjectName("701");
    microphone_ = new QRadioButton("Microphone");
    microphone_->setObjectName("702");
    auto* input = new QGroupBox("Audio Input");
    auto* inputRow = new QHBoxLayout(input);
    inputRow->addWidget(lineIn_);
    inputRow->addWidget(microphone_);
    inputRow->addStretch(1);

    hours_ = new QSpinBox;
    hours_->setRange(0, 24);
    ArrowsOnly(hours_, 703, Qt::AlignRight);
    minutes_ = new QSpinBox;
    minutes_->setRange(0, 60);
    ArrowsOnly(minutes_, 704, Qt::AlignRight);
    direction_ = new TextSpinBox({"ahead of", "behind"}, nullptr);
    ArrowsOnly(direction_, 705, Qt::AlignCenter);
    direction_->setMinimumWidth(direction_->fontMetrics().horizontalAdvance("ahead of") + 48);

    auto* clock = new QVBoxLayout;
    clock->addWidget(new QLabel("Your computer clock is :"));
    auto* amount = new QHBoxLayout;
    amount->addWidget(hours_);
    amount->addWidget(new QLabel("hours"));
    amount->addSpacing(8);
    amount->addWidget(minutes_);
    amount->addWidget(new QLabel("minutes"));
    amount->addStretch(1);
    clock->addLayout(amount);
    auto* reference = new QHBoxLayout;
    reference->addWidget(direction_);
    reference->addWidget(new QLabel("Coordinated Universal Time"));
    reference->addStretch(1);
    clock->addLayout(reference);

    compress_ = new QCheckBox("Save compressed bitmaps");
    compress_->setObjectName("706");

    // F1 and Help show the panel of the focused control (one panel for the
    // three clock controls); Help takes no focus.
    SetHelpId(lineIn_, 701);
    SetHelpId(microphone_, 702);
    SetHelpId(hours_, 703);
    SetHelpId(minutes_, 704);
    SetHelpId(direction_, 705);
    SetHelpId(compress_, 706);
    auto* buttons = MakeButtonRow(this, 700, 7, {"OK", "Cancel", "Help"}, pvw_);

    auto* top = new QVBoxLayout(this);
    top->addWidget(input);
    top->addSpacing(6);
    top->addLayout(clock);
    top->addSpacing(6);
    top->addWidget(compress_);
    top->addSpacing(4);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* SetInitialDialog::control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

int SetInitialDialog::helpPanel() const
{
    return DialogHelpPanel(this);
}

void SetInitialDialog::accept()
{
    SAVDATA& s = *ps;
    const bool behind = direction_->value() == 1;
    s.ulHourDif = static_cast<std::uint32_t>(hours_->value());
    s.ulMinDif = static_cast<std::uint32_t>(minutes_->value());
    const auto seconds = static_cast<std::int32_t>(s.ulHourDif * 3600u + s.ulMinDif * 60u);
    s.intTimeDif = behind ? seconds : -seconds;
    s.ulConnectorType = microphone_->isChecked() ? 8u : 9u;
    s.fCompress = compress_->isChecked() ? 1u : 0u;
    done(kInitialOk);
}

void SetInitialDialog::reject()
{
    done(kInitialCancel); // nothing has been written
}

int RunSetInitialDialog(QWidget* owner, WINDATA* pvw, const ClockDifference* start)
{
    SetInitialDialog dialog(pvw, owner, start);
    return dialog.exec();
}
