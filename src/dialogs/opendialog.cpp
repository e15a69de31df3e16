#include "dialogs/opendialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "dialogs/dirlist.h"
#include "dialogs/help.h"
#include "dialogs/helptables.h"
#include "records/globals.h"

namespace {

QString display(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string bytesOf(const QVariant& data)
{
    return data.toByteArray().toStdString();
}

// An absolute path without a trailing "/", the root excepted.
std::string normalised(std::string p)
{
    if (p.empty() || p[0] != '/')
        p = JoinPath(QDir::currentPath().toStdString(), p);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

} // namespace

OpenDialog::OpenDialog(WINDATA* pvw, QWidget* owner) : QDialog(owner), pvw_(pvw)
{
    setWindowTitle("Open Korvanel Faxes");
    drives_ = new QComboBox(this);
    dirs_ = new QComboBox(this);
    files_ = new QListWidget(this);
    delay_ = new QLineEdit(this);
    open_ = new QPushButton("&Open", this);
    auto* cancel = new QPushButton("&Cancel", this);
    auto* help = new QPushButton("&Help", this);
    drives_->setObjectName(QString::number(DID_DRIVES));
    dirs_->setObjectName(QString::number(DID_DIRS));
    files_->setObjectName(QString::number(DID_FILES));
    delay_->setObjectName(QString::number(DID_DELAY));
    open_->setObjectName(QString::number(DID_OPEN));
    cancel->setObjectName(QString::number(DID_CANCEL));
    help->setObjectName(QString::number(DID_HELP));
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    files_->setMinimumSize(420, 220);
    delay_->setAlignment(Qt::AlignRight);
    delay_->setMaximumWidth(80);
    open_->setDefault(true);
    help->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Disk:", this), 0, 0);
    grid->addWidget(drives_, 0, 1);
    grid->addWidget(new QLabel("Path:", this), 1, 0);
    grid->addWidget(dirs_, 1, 1);
    grid->addWidget(new QLabel("Select one or more (hold down Ctrl) :", this), 2, 0, 1, 2);
    grid->addWidget(files_, 3, 0, 1, 2);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(new QLabel("Delay in seconds", this));
    delayRow->addWidget(delay_);
    delayRow->addStretch();
    grid->addLayout(delayRow, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open_);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch();
    grid->addLayout(buttons, 5, 0, 1, 2);

    connect(drives_, &QComboBox::currentIndexChanged, this, [this] { driveChanged(); });
    connect(dirs_, &QComboBox::currentIndexChanged, this, [this] { dirChanged(); });
    connect(files_, &QListWidget::itemActivated, this, [this] { openPressed(); });
    connect(open_, &QPushButton::clicked, this, [this] { openPressed(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(DID_CANCEL); });
    for (int id : {DID_DRIVES, DID_DIRS, DID_FILES, DID_DELAY})
        SetHelpId(findChild<QWidget*>(QString::number(id)), static_cast<std::uint16_t>(id));
    InstallDialogHelp(this, HELP_OPEN_DIALOG, pvw, help);

    path_ = normalised(pvw->szShowPath);
    refill(false);
    delay_->setText(QString::number(ps->usDelay));
    files_->setFocus();
}

OpenDialog::~OpenDialog() = default;

int OpenDialog::FillDirListBox()
{
    drives_->clear();
    dirs_->clear();
    DirListing listing;
    if (!ListDirectories(path_, listing)) {
        path_ = normalised(JoinPath(gProgPath, "KORVEX"));
        if (!ListDirectories(path_, listing))
            listing.entries = {path_};
    }
    std::vector<std::string> mounts = BrowsableMounts();
    const std::string mount = MountOf(path_, mounts);
    if (std::find(mounts.begin(), mounts.end(), mount) == mounts.end())
        mounts.insert(std::upper_bound(mounts.begin(), mounts.end(), mount), mount);
    for (const std::string& m : mounts) {
        drives_->addItem(display(m), QByteArray::fromStdString(m));
        if (m == mount)
            drives_->setCurrentIndex(drives_->count() - 1);
    }
    for (const std::string& e : listing.entries)
        dirs_->addItem(display(e), QByteArray::fromStdString(e));
    dirs_->setCurrentIndex(static_cast<int>(listing.selected));
    return listing.subdirs;
}

void OpenDialog::FillFileListBox()
{
    files_->clear();
    for (const PictureEntry& f : ListPictureFiles(path_)) {
        // The file name travels as the item's data, whatever the text shows.
        auto* item = new QListWidgetItem(display(f.text), files_);
        item->setData(Qt::UserRole, QByteArray::fromStdString(f.fname));
    }
    // The newest received pictures sort last: show them.
    files_->scrollToBottom();
}

void OpenDialog::refill(bool dropOpen)
{
    fInit = true;
    files_->setUpdatesEnabled(false);
    const int subdirs = FillDirListBox();
    FillFileListBox();
    files_->setUpdatesEnabled(true);
    fInit = false;
    if (dropOpen && subdirs > 0)
        dirs_->showPopup();
}

void OpenDialog::driveChanged()
{
    if (fInit || drives_->currentIndex() < 0)
        return;
    path_ = bytesOf(drives_->currentData());
    refill(false);
}

void OpenDialog::dirChanged()
{
    if (fInit || dirs_->currentIndex() < 0)
        return;
    path_ = bytesOf(dirs_->currentData());
    refill(true);
}

void OpenDialog::openPressed()
{
    std::vector<std::string> names;
    for (int i = 0; i < files_->count(); ++i)
        if (files_->item(i)->isSelected())
            names.push_back(bytesOf(files_->item(i)->data(Qt::UserRole)));
    if (names.empty()) {
        done(DID_CANCEL);
        return;
    }
    // A delay that is not a number of seconds keeps the one before.
    bool ok = false;
    const unsigned delay = delay_->text().trimmed().toUInt(&ok);
    if (ok && delay <= 0xFFFF)
        ps->usDelay = static_cast<std::uint16_t>(delay);
    choice_ = OpenChoice{path_, std::move(names), ps->usDelay};
    done(DID_OPEN);
}

OpenChoice open_dialog(WINDATA* pvw, QWidget* owner)
{
    OpenDialog dialog(pvw, owner);
    if (dialog.exec() != DID_OPEN)
        return {};
    return dialog.choice();
}
