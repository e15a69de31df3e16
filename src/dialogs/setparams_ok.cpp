// OK and Cancel of "Set Parameters": every field is checked against the
// table of setting limits before anything is stored; then the fields are
// compared one by one and the timing is recomputed.
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

#include "dialogs/paramcheck.h"
#include "dialogs/setparams.h"
#include "reception/timing.h"
#include "records/globals.h"
#include "run/runinput.h"

namespace {

std::string TextOf(const QComboBox* box)
{
    // A select-only box showing a value its list lacks shows it as placeholder.
    if (!box->isEditable() && box->currentIndex() < 0)
        return box->placeholderText().toStdString();
    return box->currentText().toStdString();
}

void ResetSkew(SAVDATA& s)
{
    s.ptlSkew = PointL{0, 0};
    s.sAdjDirection = 0;
}

} // namespace

void SetParamsDialog::refuse(QWidget* field, const std::string& message)
{
    QMessageBox::warning(this, "Set Parameters", QString::fromStdString(message));
    field->setFocus(Qt::OtherFocusReason);
    if (auto* box = qobject_cast<QComboBox*>(field); box && box->lineEdit())
        box->lineEdit()->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

bool SetParamsDialog::checkFields()
{
    struct Field {
        QWidget* widget;
        const char* label;
        std::string text;
        const SettingLimit& limit;
        unsigned& value;
    };
    const Field fields[] = {
        {linesmin_, "Lines per minute", TextOf(linesmin_), kLinesPerMinute, lines_},
        {linepels_, "Dots per line", linepels_->text().toStdString(), kDotsPerLine, dots_},
        {maxlines_, "Max lines in picture", maxlines_->text().toStdString(), kMaxLines, maxLines_},
        {sampleBits_, "Bits per sample", TextOf(sampleBits_), kSampleBits, bits_},
        {samprate_, "Samples per second", TextOf(samprate_), kSampleRate, rate_},
    };
    // The IOC first: the dots per line follow from it.
    if (const std::string message = CheckIoc(ioc_->currentText().toStdString()); !message.empty()) {
        refuse(ioc_, message);
        return false;
    }
    for (const Field& f : fields) {
        const std::string message = CheckField(f.label, f.text, f.limit, f.value);
        if (!message.empty()) {
            refuse(f.widget, message);
            return false;
        }
    }
    if (const std::string message = CheckLineLength(rate_, lines_); !message.empty()) {
        refuse(samprate_, message);
        return false;
    }
    // This run's own rate must take the line rate too.
    if (const RunInput* run = InputFormatInUse()) {
        if (const std::string message = CheckLineLength(run->runRate, lines_); !message.empty()) {
            refuse(linesmin_, message);
            return false;
        }
    }
    return true;
}

int SetParamsDialog::store()
{
    SAVDATA& s = *ps;
    int result = kParamsUnchanged;
    if (lines_ != s.usLinesmin) {
        s.usLinesmin = static_cast<std::uint16_t>(lines_);
        result = kParamsChanged;
        ResetSkew(s);
    }
    if (const int pos = grey_->currentIndex(); pos >= 0 && kGreyChoices[pos].usColour != s.usColour) {
        s.usColour = kGreyChoices[pos].usColour;
        result = kParamsChanged;
    }
    if (dots_ != s.usLinepels) {
        s.usLinepels = static_cast<std::uint16_t>(dots_);
        result = kParamsChanged;
    }
    if (const RunInput* run = InputFormatInUse()) {
        // The run goes on in its input's format; the choice is stored for later.
        if (bits_ != run->userBits || rate_ != run->userRate)
            SetUserFormat(static_cast<std::uint16_t>(rate_), static_cast<std::uint16_t>(bits_));
    } else {
        if (bits_ != s.usSampleBits) {
            s.usSampleBits = static_cast<std::uint16_t>(bits_);
            result = kParamsChanged;
            ResetSkew(s);
        }
        if (rate_ != s.usSamprate) {
            s.usSamprate = static_cast<std::uint16_t>(rate_);
            result = kParamsChanged;
            ResetSkew(s);
        }
    }
    if (maxLines_ != s.usMaxlines) {
        s.usMaxlines = static_cast<std::uint16_t>(maxLines_);
        result = kParamsChanged;
    }
    CalcSkewVars(pvw_);
    const auto samplesPerLine = static_cast<std::uint16_t>(static_cast<unsigned>(s.usSamprate) * 60u / s.usLinesmin);
    s.usHalfline = static_cast<std::uint16_t>(samplesPerLine / 2u);
    return result;
}

void SetParamsDialog::accept()
{
    if (!checkFields())
        return; // the dialog stays open with the refused field focused
    done(store());
}

void SetParamsDialog::reject()
{
    ps->usIOC = static_cast<std::uint16_t>(usIOCSave);
    done(kParamsUnchanged);
}
