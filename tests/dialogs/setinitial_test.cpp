// "Set Initial Parameters" driven through its widgets: what it shows, the
// clock difference and its sign, the limits of the spin buttons, Cancel, help,
// and the time zone's difference offered on the first run.
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dialog_fixture.h"
#include "dialogs/setinitial.h"
#include "picture/picturename.h"

namespace {

class SetInitialTest : public DialogTest {
protected:
    std::unique_ptr<SetInitialDialog> dialog;

    void Open(const ClockDifference* start = nullptr)
    {
        dialog = std::make_unique<SetInitialDialog>(&window, nullptr, start);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QSpinBox* Spin(int id) const { return qobject_cast<QSpinBox*>(dialog->control(id)); }
    QString Shown(int id) const { return Spin(id)->text(); }
    // The arrows, by the keyboard: n steps up (n > 0) or down.
    void Step(int id, int n)
    {
        Spin(id)->setFocus();
        for (int i = 0; i < std::abs(n); ++i)
            QTest::keyClick(Spin(id), n > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
    void Press(int id) { QTest::mouseClick(dialog->control(id), Qt::LeftButton); }
};

TEST_F(SetInitialTest, FirstRunDefaultsAreShown)
{
    Open();
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog->control(702))->isChecked());
    EXPECT_FALSE(qobject_cast<QRadioButton*>(dialog->control(701))->isChecked());
    EXPECT_EQ(Shown(703), "0");
    EXPECT_EQ(Shown(704), "0");
    EXPECT_EQ(Shown(705), "behind");
    EXPECT_FALSE(qobject_cast<QCheckBox*>(dialog->control(706))->isChecked());
}

TEST_F(SetInitialTest, ClockDifferenceAndItsSign)
{
    struct Case {
        int hours, minutes;
        bool ahead;
        std::int32_t timeDif;
        const char* reopens; // the direction shown when opened again
    };
    const Case cases[] = {
        {2, 30, false, 2 * 3600 + 30 * 60, "behind"},
        {2, 30, true, -(2 * 3600 + 30 * 60), "ahead of"},
        {0, 30, true, -1800, "ahead of"},
        {0, 0, true, 0, "behind"},
        {24, 60, false, 24 * 3600 + 60 * 60, "behind"},
    };
    for (const Case& c : cases) {
        SetDefaultSettings(*settings);
        Open();
        Step(703, c.hours);
        Step(704, c.minutes);
        if (c.ahead)
            Step(705, -1);
        Press(707);
        EXPECT_EQ(dialog->result(), kInitialOk);
        EXPECT_EQ(ps->intTimeDif, c.timeDif) << c.hours << " h " << c.minutes << (c.ahead ? " ahead" : " behind");
        Open();
        EXPECT_EQ(Shown(703), QString::number(c.hours));
        EXPECT_EQ(Shown(704), QString::number(c.minutes));
        EXPECT_EQ(Shown(705), c.reopens) << c.hours << " h " << c.minutes;
    }
}

TEST_F(SetInitialTest, SpinButtonsStopAtTheirLimitsAndTakeNoTyping)
{
    Open();
    Step(703, 30);
    Step(704, 70);
    EXPECT_EQ(Shown(703), "24");
    EXPECT_EQ(Shown(704), "60");
    Step(705, -3);
    EXPECT_EQ(Shown(705), "ahead of");
    Step(705, 3);
    EXPECT_EQ(Shown(705), "behind");
    Spin(703)->setFocus();
    QTest::keyClicks(Spin(703), "5");
    EXPECT_EQ(Shown(703), "24") << "typed text is ignored";
}

TEST_F(SetInitialTest, OkStoresInputAndCompressionCancelStoresNothing)
{
    SAVDATA before;
    std::memcpy(&before, settings.get(), sizeof before);
    Open();
    Press(701);
    Press(706);
    Step(703, 3);
    Step(704, 15);
    Step(705, -1);
    Press(708);
    EXPECT_EQ(dialog->result(), kInitialCancel);
    EXPECT_EQ(std::memcmp(&before, settings.get(), sizeof before), 0) << "Cancel wrote something";

    Open();
    Press(701);
    Press(706);
    Press(707);
    EXPECT_EQ(ps->ulConnectorType, 9u);
    EXPECT_EQ(ps->fCompress, 1u);
    Open();
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog->control(701))->isChecked());
    Press(702);
    Press(707);
    EXPECT_EQ(ps->ulConnectorType, 8u);
}

TEST_F(SetInitialTest, HelpForTheClockControls)
{
    Open();
    const struct {
        int id;
        int panel;
    } cases[] = {{703, 742}, {704, 742}, {705, 742}, {701, 741}, {702, 741}, {706, 743}};
    for (const auto& c : cases) {
        QWidget* focus = dialog->control(c.id);
        if (auto* spin = Spin(c.id))
            focus = spin->findChild<QLineEdit*>(); // the text field inside
        focus->setFocus();
        EXPECT_EQ(dialog->helpPanel(), c.panel) << c.id;
    }
    dialog->control(707)->setFocus();
    EXPECT_EQ(dialog->helpPanel(), 740) << "the dialog's general panel";
    EXPECT_EQ(dialog->control(709)->focusPolicy(), Qt::NoFocus);
}

// A time zone for the length of a test.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old, hadOld_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

TEST_F(SetInitialTest, TimeZoneDifferenceGivesPictureNamesInUtc)
{
    struct Case {
        const char* tz; // POSIX form: the sign is west of UTC
        const char* hours;
        const char* minutes;
        const char* direction;
    };
    const Case cases[] = {
        {"XYZ-2:30", "2", "30", "ahead of"},
        {"ABC+5", "5", "0", "behind"},
        {"UTC0", "0", "0", "behind"},
    };
    const std::time_t now = std::time(nullptr);
    for (const Case& c : cases) {
        ZoneScope zone(c.tz);
        const ClockDifference offered = ZoneClockDifference(now);
        SetDefaultSettings(*settings);
        Open(&offered);
        EXPECT_EQ(Shown(703), c.hours) << c.tz;
        EXPECT_EQ(Shown(704), c.minutes) << c.tz;
        EXPECT_EQ(Shown(705), c.direction) << c.tz;
        Press(707); // the user only presses OK
        char name[64], utcName[64];
        FormatPictureName(name, sizeof name, now, ps->intTimeDif);
        std::tm utc{};
        gmtime_r(&now, &utc);
        std::snprintf(utcName, sizeof utcName, "FAX on %04d-%02d-%02d at %02d-%02d.BMP", utc.tm_year + 1900,
                      utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min);
        EXPECT_STREQ(name, utcName) << c.tz;
    }
}

} // namespace
