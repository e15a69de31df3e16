// How the dialogs are laid out: the fields of both group boxes of Set
// Parameters in one column, every text fully shown. Screenshots go to the
// test's temporary directory, or to KORVANEL_SHOTS_DIR when it is set.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <cstdlib>

#include "dialog_fixture.h"
#include "dialogs/setinitial.h"
#include "dialogs/setparams.h"

namespace {

void Save(QWidget* dialog, const char* name)
{
    const char* dir = std::getenv("KORVANEL_SHOTS_DIR");
    const QString path = QString(dir ? dir : ::testing::TempDir().c_str()) + "/" + name;
    EXPECT_TRUE(dialog->grab().save(path)) << path.toStdString();
}

// Every label and button shows its whole text.
void ExpectTextsFit(QWidget* dialog)
{
    for (QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
}

class LayoutTest : public DialogTest {};

TEST_F(LayoutTest, SetParametersFieldsLineUp)
{
    settings->usIOC = 576;
    settings->usLinepels = 1808;
    SetParamsDialog dialog(&window, DisplayFacts{1L << 24, false, 3780, 3780});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const int left = dialog.control(101)->mapTo(&dialog, QPoint(0, 0)).x();
    for (int id : {102, 114, 103, 110, 113, 104})
        EXPECT_EQ(dialog.control(id)->mapTo(&dialog, QPoint(0, 0)).x(), left) << id;
    const auto groups = dialog.findChildren<QGroupBox*>();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0]->title(), "Picture");
    EXPECT_EQ(groups[1]->title(), "Sound card");
    EXPECT_TRUE(groups[0]->isAncestorOf(dialog.control(110)));
    EXPECT_TRUE(groups[1]->isAncestorOf(dialog.control(104)));
    ExpectTextsFit(&dialog);
    Save(&dialog, "korvanel-set-parameters.png");
}

TEST_F(LayoutTest, SetInitialParametersReadsAsOneSentence)
{
    SetInitialDialog dialog(&window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto groups = dialog.findChildren<QGroupBox*>();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0]->title(), "Audio Input");
    EXPECT_TRUE(groups[0]->isAncestorOf(dialog.control(701)));
    EXPECT_TRUE(groups[0]->isAncestorOf(dialog.control(702)));
    // "ahead of" and "behind" show whole in the direction's spin button.
    auto* direction = qobject_cast<QSpinBox*>(dialog.control(705));
    EXPECT_GE(direction->width(), direction->fontMetrics().horizontalAdvance("ahead of") + 24);
    ExpectTextsFit(&dialog);
    Save(&dialog, "korvanel-set-initial-parameters.png");
}

} // namespace
