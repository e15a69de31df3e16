#include "dialogs/stationsdialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "platform/window.h"

using namespace station;

namespace {

QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

QString Settings(const Station& s)
{
    return QString("%1 lpm, IOC %2").arg(s.linesPerMinute).arg(s.ioc);
}

QString Frequencies(const Station& s)
{
    QString text;
    for (double f : s.frequenciesKhz) {
        if (!text.isEmpty())
            text += ", ";
        text += Text(KhzText(f));
        if (f == s.carrierKhz())
            text += "*";
    }
    return text;
}

class StationsDialog : public QDialog {
public:
    StationsDialog(QWidget* owner, const StationView& view, Followed& followed) : QDialog(owner), followed_(followed)
    {
        setObjectName("stations");
        setWindowTitle("Stations");
        auto* layout = new QVBoxLayout(this);
        auto* heading = new QLabel(this);
        heading->setObjectName("file");
        heading->setWordWrap(true);
        layout->addWidget(heading);
        if (!view.list) {
            heading->setText("No station file is followed. Start KORVANEL with --stations FILE "
                             "(an example is resources/stations.txt).");
        } else {
            heading->setText(QString("Stations of %1. Ticked stations are followed: the receiver is set to them a "
                                     "minute before each of their slots.")
                                 .arg(Text(view.file)));
        }
        tree_ = new QTreeWidget(this);
        tree_->setObjectName("list");
        tree_->setColumnCount(5);
        tree_->setHeaderLabels({"Station / slot (UTC)", "Call sign / length", "kHz (* tuned)", "Line rate, IOC",
                                "Kept from its last picture"});
        tree_->setRootIsDecorated(true);
        layout->addWidget(tree_);
        if (view.list) {
            for (std::size_t i = 0; i < view.list->stations.size(); ++i) {
                const Station& s = view.list->stations[i];
                auto* item = new QTreeWidgetItem(tree_);
                item->setText(0, Text(s.name));
                item->setText(1, Text(s.callSign));
                item->setText(2, Frequencies(s));
                item->setText(3, Settings(s));
                if (i < view.memory.size())
                    item->setText(4, Text(MemoryText(view.memory[i])));
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(0, i >= view.followed.size() || view.followed[i] ? Qt::Checked : Qt::Unchecked);
                for (const Slot& slot : s.schedule) {
                    auto* child = new QTreeWidgetItem(item);
                    child->setText(0, Text(TimeOfDayText(slot.minuteOfDay) + "  " + slot.title));
                    child->setText(1, QString("%1 min").arg(slot.lengthMinutes));
                }
                item->setExpanded(true);
            }
        }
        for (int c = 0; c < tree_->columnCount(); ++c)
            tree_->resizeColumnToContents(c);
        auto* next = new QLabel(view.next.empty() ? QString("No slot is followed.") : Text(view.next), this);
        next->setObjectName("next");
        layout->addWidget(next);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
        buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
        connect(buttons, &QDialogButtonBox::accepted, this, &StationsDialog::take);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        resize(1180, 500);
    }

private:
    void take()
    {
        Followed chosen;
        for (int i = 0; i < tree_->topLevelItemCount(); ++i)
            chosen.push_back(tree_->topLevelItem(i)->checkState(0) == Qt::Checked);
        changed_ = chosen != followed_;
        followed_ = chosen;
        accept();
    }

public:
    bool changed_ = false;

private:
    Followed& followed_;
    QTreeWidget* tree_;
};

} // namespace

QDialog* MakeStationsDialog(const WINDATA* pvw, const StationView& view, Followed& followed)
{
    return new StationsDialog(platform::frameOf(pvw->hwndMain), view, followed);
}

bool RunStationsDialog(const WINDATA* pvw, const StationView& view, Followed& followed)
{
    std::unique_ptr<QDialog> dialog(MakeStationsDialog(pvw, view, followed));
    dialog->exec();
    return dialog->result() == QDialog::Accepted && static_cast<StationsDialog*>(dialog.get())->changed_;
}
