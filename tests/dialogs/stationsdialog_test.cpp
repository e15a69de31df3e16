// Options > Stations on the example station file: every station with its
// slots, the ticks of the stations followed, and OK giving back the choice.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "dialog_fixture.h"
#include "dialogs/stationsdialog.h"

namespace {

class StationsDialogTest : public DialogTest {
protected:
    station::StationList list;
    StationView view;

    void SetUp() override
    {
        DialogTest::SetUp();
        std::string error;
        ASSERT_TRUE(station::ReadStationFile(KORVANEL_EXAMPLE_STATIONS, list, error)) << error;
        view.list = &list;
        view.file = "stations.txt";
        view.followed = station::Followed(list.stations.size(), true);
        view.followed[1] = false;
        view.memory.resize(list.stations.size());
        view.memory[0].slantPer100 = 3.4;
        view.next = "Next: 18:00 Sea state forecast, 7880 kHz, in 12 min (DWD Pinneberg)";
    }
};

TEST_F(StationsDialogTest, ListsStationsSlotsAndTicksAndGivesBackTheChoice)
{
    station::Followed followed = view.followed;
    std::unique_ptr<QDialog> dialog(MakeStationsDialog(&window, view, followed));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* tree = dialog->findChild<QTreeWidget*>("list");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(list.stations.size()));
    ASSERT_EQ(tree->columnCount(), 5);
    EXPECT_EQ(tree->headerItem()->text(4), "Kept from its last picture");
    const QTreeWidgetItem* dwd = tree->topLevelItem(0);
    EXPECT_EQ(dwd->text(0), "DWD Pinneberg");
    EXPECT_EQ(dwd->text(1), "DDK3");
    EXPECT_EQ(dwd->text(2), "3855, 7880*, 13882.5");
    EXPECT_EQ(dwd->text(3), "120 lpm, IOC 576");
    EXPECT_EQ(dwd->text(4), "slant 3.40 dots per 100 lines");
    EXPECT_EQ(dwd->childCount(), static_cast<int>(list.stations[0].schedule.size()));
    EXPECT_EQ(dwd->child(0)->text(0), "04:30  Surface analysis");
    EXPECT_EQ(dwd->child(0)->text(1), "20 min");
    EXPECT_EQ(dwd->checkState(0), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(dialog->findChild<QLabel*>("next")->text().toStdString(), view.next);

    // Boston followed again, Pinneberg left out.
    tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    tree->topLevelItem(1)->setCheckState(0, Qt::Checked);
    dialog->grab().save(QString::fromStdString(::testing::TempDir()) + "/korvanel-stations.png"); // for a look
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    station::Followed want(list.stations.size(), true);
    want[0] = false;
    EXPECT_EQ(followed, want);
}

TEST_F(StationsDialogTest, CancelKeepsTheChoiceAndNoFileSaysHowToGiveOne)
{
    station::Followed followed = view.followed;
    {
        std::unique_ptr<QDialog> dialog(MakeStationsDialog(&window, view, followed));
        dialog->findChild<QTreeWidget*>("list")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
        EXPECT_EQ(followed, view.followed);
    }
    std::unique_ptr<QDialog> dialog(MakeStationsDialog(&window, StationView{}, followed));
    EXPECT_EQ(dialog->findChild<QTreeWidget*>("list")->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog->findChild<QLabel*>("file")->text().contains("--stations FILE"));
}

} // namespace
