#include "dialogs/setparams.h"

#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/buttonrow.h"
#include "dialogs/help.h"
#include "dialogs/paramcheck.h"
#include "platform/audio/input.h"
#include "records/globals.h"
#include "run/runinput.h"

namespace {

const QColor kRed(0xb0, 0x00, 0x00);

// Red text for a label or a group box title; the controls inside a group
// keep the dialog's own colours.
void MakeRed(QWidget* w)
{
    QPalette red = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        red.setColor(role, kRed);
    w->setPalette(red);
}

QComboBox* Combo(QWidget* parent, int id, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::number(id));
    box->setEditable(editable);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(8);
    return box;
}

QLineEdit* Entry(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

QLabel* Label(const QString& text, QWidget* buddy, int id = 0)
{
    auto* label = new QLabel(text);
    if (id)
        label->setObjectName(QString::number(id));
    label->setBuddy(buddy);
    return label;
}

QGroupBox* Group(const QString& title)
{
    auto* group = new QGroupBox(title);
    MakeRed(group);
    return group;
}

} // namespace

DisplayFacts CurrentDisplayFacts()
{
    DisplayFacts d;
    d.lColours = lColours;
    d.fPalMan = fPalMan;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Only the ratio of the two resolutions counts.
        d.horizontal = 1.0;
        d.vertical = DisplayRatio(screen->size().width(), screen->size().height(), screen->physicalSize().width(),
                                  screen->physicalSize().height());
    }
    return d;
}

SetParamsDialog::SetParamsDialog(WINDATA* pvw, const DisplayFacts& display, QWidget* owner)
    : QDialog(owner), pvw_(pvw), display_(display)
{
    setObjectName("100");
    setWindowTitle("Set Parameters");
    setModal(true);
    build();
    fill();
}

void SetParamsDialog::build()
{
    linesmin_ = Combo(this, 101, true);
    linepels_ = Entry(this, 102);
    ioc_ = Combo(this, 114, true);
    maxlines_ = Entry(this, 103);
    grey_ = Combo(this, 110, false);
    grey_->setMinimumContentsLength(14);
    sampleBits_ = Combo(this, 113, false);
    samprate_ = Combo(this, 104, true);

    auto* picture = Group("Picture");
    auto* pg = new QGridLayout(picture);
    pg->setColumnStretch(1, 1);
    pg->addWidget(Label("Lines per minute", linesmin_), 0, 0);
    pg->addWidget(linesmin_, 0, 1);
    pg->addWidget(Label("Dots per line", linepels_), 1, 0);
    pg->addWidget(linepels_, 1, 1);
    auto* orText = new QLabel("or");
    orText->setObjectName("115");
    MakeRed(orText);
    orText->setAlignment(Qt::AlignCenter);
    pg->addWidget(orText, 2, 1);
    pg->addWidget(Label("Index Of Correlation", ioc_, 111), 3, 0);
    pg->addWidget(ioc_, 3, 1);
    pg->addWidget(Label("Max lines in picture", maxlines_), 4, 0);
    pg->addWidget(maxlines_, 4, 1);
    pg->addWidget(Label("Grey definition", grey_, 109), 5, 0);
    pg->addWidget(grey_, 5, 1);

    auto* sound = Group("Sound card");
    auto* sg = new QGridLayout(sound);
    sg->setColumnStretch(1, 1);
    sg->addWidget(Label("Bits per sample", sampleBits_, 112), 0, 0);
    sg->addWidget(sampleBits_, 0, 1);
    sg->addWidget(Label("Samples per second", samprate_), 1, 0);
    sg->addWidget(samprate_, 1, 1);
    // A run from a file or a pipe takes the input's own format: said here,
    // beside the stored values the fields show.
    if (const RunInput* run = InputFormatInUse()) {
        const platform::audio::InputConfig& input = platform::audio::inputConfig();
        const QString name = input.kind == platform::audio::InputKind::Stdin
                                 ? QString("standard input")
                                 : QFileInfo(QString::fromStdString(input.path)).fileName();
        auto* note = new QLabel(QString("This run takes the format of %1: %2 bits, %3 samples per second. "
                                        "The values above are stored for later runs.")
                                    .arg(name)
                                    .arg(run->runBits)
                                    .arg(run->runRate));
        note->setObjectName("runFormat");
        note->setWordWrap(true);
        sg->addWidget(note, 2, 0, 1, 2);
    }
    QPalette own = palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        own.setColor(role, own.color(role)); // set, so not taken from the red group
    own.setColor(QPalette::PlaceholderText, own.color(QPalette::ButtonText));
    for (QGroupBox* group : {picture, sound})
        for (QWidget* child : group->findChildren<QWidget*>())
            if (child != orText)
                child->setPalette(own);
    // Both groups' field columns line up.
    int labelWidth = 0;
    for (QGridLayout* grid : {pg, sg})
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QLayoutItem* item = grid->itemAtPosition(row, 0))
                labelWidth = std::max(labelWidth, item->sizeHint().width());
    pg->setColumnMinimumWidth(0, labelWidth);
    sg->setColumnMinimumWidth(0, labelWidth);

    // F1 and Help show the panel of the focused control; Help takes no focus.
    SetHelpId(linesmin_, 101);
    SetHelpId(linepels_, 102);
    SetHelpId(maxlines_, 103);
    SetHelpId(samprate_, 104);
    SetHelpId(grey_, 110);
    SetHelpId(sampleBits_, 113);
    SetHelpId(ioc_, 114);
    auto* buttons = MakeButtonRow(this, 100, 6, {"&OK", "&Cancel", "&Help"}, pvw_);

    auto* top = new QVBoxLayout(this);
    top->addWidget(picture);
    top->addWidget(sound);
    top->addSpacing(4);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    connect(linepels_, &QLineEdit::textChanged, this, [this] { onDotsEdited(); });
    connect(ioc_, &QComboBox::editTextChanged, this, &SetParamsDialog::onIocEdited);
}

void SetParamsDialog::fill()
{
    const SAVDATA& s = *ps;
    // The stored format, also while this run takes its input's.
    const RunInput* run = InputFormatInUse();
    const unsigned storedBits = run ? run->userBits : s.usSampleBits;
    const unsigned storedRate = run ? run->userRate : s.usSamprate;
    fIgnore = true;
    sampleBits_->addItem("8");
    if (fGlob16Bit)
        sampleBits_->addItem("16");
    const QString bits = storedBits == 16 ? "16" : "8";
    sampleBits_->setCurrentIndex(sampleBits_->findText(bits));
    if (sampleBits_->currentIndex() < 0)
        sampleBits_->setPlaceholderText(bits);
    if (fGlob11025)
        samprate_->addItem("11025");
    if (fGlob22050)
        samprate_->addItem("22050");
    if (fGlob44100)
        samprate_->addItem("44100");
    samprate_->setEditText(QString::number(storedRate));
    linesmin_->addItems({"60", "90", "120"});
    ioc_->addItems({"576", "288"});
    ioc_->setEditText(s.usIOC != 0 ? QString::number(s.usIOC) : QString(" "));
    linesmin_->setEditText(QString::number(s.usLinesmin));
    linepels_->setText(QString::number(s.usLinepels));
    maxlines_->setText(QString::number(s.usMaxlines));
    const int offered = OfferedGreyChoices(display_.lColours, display_.fPalMan);
    for (int i = 0; i < offered; ++i)
        grey_->addItem(kGreyChoices[i].text);
    // The text shows the current grey definition, but no entry is selected:
    // left alone, OK keeps usColour even where the list does not offer it.
    grey_->setCurrentIndex(-1);
    for (const GreyChoice& c : kGreyChoices)
        if (c.usColour == s.usColour)
            grey_->setPlaceholderText(c.text);
    fIgnore = false;
    usIOCSave = s.usIOC;
}

void SetParamsDialog::onDotsEdited()
{
    if (fIgnore)
        return;
    // Dots typed in: no IOC any more.
    fIgnore = true;
    ioc_->setEditText(QString());
    ps->usIOC = 0;
    fIgnore = false;
}

void SetParamsDialog::onIocEdited(const QString& text)
{
    if (fIgnore)
        return;
    unsigned long ioc = 0;
    if (!ReadUnsigned(text.toStdString(), ioc) || ioc > 0xFFFFu)
        ioc = 0;
    ps->usIOC = static_cast<std::uint16_t>(ioc);
    if (ioc == 0)
        return;
    const unsigned long dots = IocDots(static_cast<unsigned>(ioc), display_.vertical, display_.horizontal);
    fIgnore = true;
    linepels_->setText(QString::number(dots));
    fIgnore = false;
}

QWidget* SetParamsDialog::control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

int SetParamsDialog::helpPanel() const
{
    return DialogHelpPanel(this);
}

int RunSetParamsDialog(QWidget* owner, WINDATA* pvw)
{
    SetParamsDialog dialog(pvw, CurrentDisplayFacts(), owner);
    return dialog.exec();
}
