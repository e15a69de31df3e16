// "Set Parameters" driven through its widgets: the IOC link, the lists the
// display and sound card allow, OK's comparison, skew reset and timing, the
// refusals, Cancel, and help by focused control.
#include <QLabel>
#include <QPushButton>
#include <cstring>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/setparams.h"
#include "picture/picturename.h"
#include "platform/audio/wavfile.h"
#include "run/runinput.h"
#include "run/session.h"

namespace {

constexpr double kPelsPerMetre = 3780.0; // 96 dots per inch

class SetParamsTest : public DialogTest {
protected:
    DisplayFacts display{1L << 24, false, kPelsPerMetre, kPelsPerMetre};
    std::unique_ptr<SetParamsDialog> dialog;

    void Open()
    {
        dialog = std::make_unique<SetParamsDialog>(&window, display);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QComboBox* Box(int id) const { return qobject_cast<QComboBox*>(dialog->control(id)); }
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(dialog->control(id)); }
    QWidget* Button(int id) const { return dialog->control(id); }
    // OK, expecting it to close the dialog without a message; its result.
    int PressOk()
    {
        const QString message = ClickAnswering(Button(106));
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_FALSE(dialog->isVisible());
        return dialog->result();
    }
};

TEST_F(SetParamsTest, IocGivesDotsPerLineFromTheDisplayResolution)
{
    struct Case {
        double vertical;
        const char* ioc;
        const char* dots;
    };
    const Case cases[] = {
        {kPelsPerMetre, "576", "1808"},
        {kPelsPerMetre, "288", "904"},
        {kPelsPerMetre / 2, "576", "904"}, // vertical resolution half the horizontal
    };
    for (const Case& c : cases) {
        display.vertical = c.vertical;
        Open();
        Type(Box(114), c.ioc);
        EXPECT_EQ(Edit(102)->text(), c.dots) << c.ioc << " at ratio " << c.vertical / kPelsPerMetre;
        EXPECT_EQ(Box(114)->currentText(), c.ioc) << "the IOC stays";
        EXPECT_EQ(ps->usIOC, QString(c.ioc).toUInt());
        EXPECT_EQ(PressOk(), kParamsChanged);
        EXPECT_EQ(ps->usLinepels, QString(c.dots).toUInt());
        SetDefaultSettings(*settings);
    }
    // Picking from the list works as typing does.
    display.vertical = kPelsPerMetre;
    Open();
    Box(114)->setCurrentIndex(Box(114)->findText("288"));
    EXPECT_EQ(Edit(102)->text(), "904");
    EXPECT_EQ(Box(114)->currentText(), "288");
    EXPECT_EQ(ps->usIOC, 288);
}

TEST_F(SetParamsTest, TypedDotsEmptyTheIocAndCancelRestoresIt)
{
    const auto cancel = [this](bool byKey) {
        if (byKey)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(Button(107), Qt::LeftButton);
    };
    for (const bool byKey : {false, true}) {
        settings->usIOC = 576;
        settings->usLinepels = 1808;
        Open();
        EXPECT_EQ(Box(114)->currentText(), "576");
        Type(Edit(102), "1200");
        EXPECT_EQ(Box(114)->currentText(), "");
        EXPECT_EQ(ps->usIOC, 0);
        cancel(byKey);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), kParamsUnchanged);
        EXPECT_EQ(ps->usIOC, 576) << (byKey ? "Escape" : "Cancel");
        EXPECT_EQ(ps->usLinepels, 1808);
    }
    // No IOC at opening shows a blank box.
    settings->usIOC = 0;
    Open();
    EXPECT_EQ(Box(114)->currentText(), " ");
}

TEST_F(SetParamsTest, GreyChoicesFollowTheDisplay)
{
    struct Case {
        long colours;
        bool palMan;
        int offered;
    };
    const Case cases[] = {{256, false, 2}, {256, true, 6}, {1L << 24, false, 6}, {16, false, 2}};
    for (const Case& c : cases) {
        display.lColours = c.colours;
        display.fPalMan = c.palMan;
        Open();
        ASSERT_EQ(Box(110)->count(), c.offered) << c.colours << " colours";
        EXPECT_EQ(Box(110)->itemText(0), "black & white");
        EXPECT_EQ(Box(110)->itemText(1), "16 greyscale");
        if (c.offered == 6) {
            EXPECT_EQ(Box(110)->itemText(5), "256 greyscale");
        }
    }
}

TEST_F(SetParamsTest, ListsFollowTheSoundCard)
{
    fGlob16Bit = false;
    fGlob44100 = false;
    Open();
    ASSERT_EQ(Box(113)->count(), 1);
    EXPECT_EQ(Box(113)->itemText(0), "8");
    ASSERT_EQ(Box(104)->count(), 2);
    EXPECT_EQ(Box(104)->itemText(1), "22050");
    EXPECT_EQ(Box(104)->currentText(), "22050");
    EXPECT_EQ(Box(101)->count(), 3);
}

TEST_F(SetParamsTest, OkWithNothingChangedStillRecomputes)
{
    // A grey count the display does not offer stays when left alone.
    display.lColours = 256;
    settings->usColour = 64;
    settings->usHalfline = 1;
    px->usSampline = 0;
    Open();
    EXPECT_EQ(Box(110)->currentIndex(), -1);
    EXPECT_EQ(Box(110)->placeholderText(), "64 greyscale");
    EXPECT_EQ(PressOk(), kParamsUnchanged);
    EXPECT_EQ(ps->usColour, 64);
    EXPECT_EQ(ps->usHalfline, 5512);
    EXPECT_EQ(px->usSampline, 11025) << "CalcSkewVars ran";
}

TEST_F(SetParamsTest, SkewResetOnlyWhenTheTimingChanges)
{
    struct Case {
        int id;
        const char* value;
        bool resets;
    };
    const Case cases[] = {
        {101, "60", true},
        {113, "16", true},
        {104, "11025", true},
        {102, "1808", false},
        {110, "16 greyscale", false},
        {103, "1500", false},
    };
    for (const Case& c : cases) {
        SetDefaultSettings(*settings);
        settings->ptlSkew = PointL{7, 1000};
        settings->sAdjDirection = 1;
        Open();
        if (auto* box = Box(c.id); box && !box->isEditable())
            box->setCurrentIndex(box->findText(c.value));
        else
            Type(dialog->control(c.id), c.value);
        EXPECT_EQ(PressOk(), kParamsChanged) << c.id;
        EXPECT_EQ(ps->sAdjDirection, c.resets ? 0 : 1) << c.id;
        EXPECT_EQ(ps->ptlSkew.x, c.resets ? 0 : 7) << c.id;
        EXPECT_EQ(ps->ptlSkew.y, c.resets ? 0 : 1000) << c.id;
    }
    EXPECT_EQ(ps->usMaxlines, 1500);
}

TEST_F(SetParamsTest, HalfLineFollowsRateAndLineRate)
{
    struct Case {
        const char* rate;
        const char* lines;
        std::uint16_t halfline;
    };
    const Case cases[] = {
        {"22050", "120", 5512},
        {"11025", "60", 5512},
        {"44100", "120", 11025},
        // Rates between and beyond the listed ones, as stations and inputs have them.
        {"16000", "100", 4800},
        {"48000", "240", 6000},
        {"8000", "15", 16000},
        {"65535", "480", 4095},
    };
    for (const Case& c : cases) {
        Open();
        Type(Box(104), c.rate);
        Type(Box(101), c.lines);
        PressOk();
        EXPECT_EQ(ps->usHalfline, c.halfline) << c.rate << "/" << c.lines;
        EXPECT_EQ(ps->usSamprate, QString(c.rate).toUInt());
        EXPECT_EQ(ps->usLinesmin, QString(c.lines).toUInt());
    }
}

TEST_F(SetParamsTest, RefusedValuesStoreNothingAndKeepTheDialogOpen)
{
    struct Case {
        int id;
        const char* text;
        const char* named; // the message names the field or the fault
        int focus;         // the field that gets the focus
    };
    const Case cases[] = {
        {101, "0", "Lines per minute", 101},
        {102, "0", "Dots per line", 102},
        {101, "481", "Lines per minute", 101},
        {101, "30", "88200 samples", 104}, // 44100 at 30 lines a minute: too long a line
        {104, "70000", "Samples per second", 104},
        {104, "7999", "Samples per second", 104},
        {104, "", "Samples per second", 104},
        {103, "lots", "Max lines in picture", 103},
        {103, "8001", "Max lines in picture", 103}, // the bitmap would pass its memory bound
        {102, "4097", "Dots per line", 102},
        {102, "", "Dots per line", 102},
        {114, "abc", "Index Of Correlation", 114},
        {114, "70000", "Index Of Correlation", 114},
    };
    for (const Case& c : cases) {
        settings->usSamprate = 44100;
        SAVDATA before;
        std::memcpy(&before, settings.get(), sizeof before);
        Open();
        Type(Box(101), "90"); // a valid change that must not be stored either
        Type(dialog->control(c.id), c.text);
        const QString message = ClickAnswering(Button(106));
        EXPECT_TRUE(message.contains(c.named)) << c.id << " \"" << c.text << "\": " << message.toStdString();
        EXPECT_TRUE(dialog->isVisible()) << c.id << " \"" << c.text << "\"";
        EXPECT_EQ(std::memcmp(&before, settings.get(), sizeof before), 0) << c.id << " \"" << c.text << "\"";
        QWidget* focus = dialog->focusWidget();
        EXPECT_TRUE(focus == dialog->control(c.focus) || dialog->control(c.focus)->isAncestorOf(focus))
            << c.id << " \"" << c.text << "\": the refused field has the focus";
    }
}

// A run from a file takes the file's format; the dialog shows the stored
// one, says what the run takes, and OK stores the user's choice for later
// runs without changing this one's.
TEST_F(SetParamsTest, FileRunShowsTheStoredFormatAndSaysWhatTheRunTakes)
{
    const std::string wav = ::testing::TempDir() + "korvanel_setparams_run.wav";
    const std::vector<std::uint8_t> silence(4000, 0);
    ASSERT_TRUE(platform::audio::writeWavFile(wav, silence.data(), silence.size(), {11025, 16}));
    Options options;
    options.input = wav;
    RunInput run;
    std::string error;
    ASSERT_TRUE(ConfigureInput(options, run, error)) << error;
    ASSERT_EQ(ps->usSamprate, 11025) << "the run takes the file's rate";
    ASSERT_EQ(ps->usSampleBits, 16);

    Open();
    EXPECT_EQ(Box(104)->currentText(), "22050") << "the stored rate";
    EXPECT_EQ(Box(113)->currentText(), "8") << "the stored width";
    auto* note = dialog->findChild<QLabel*>("runFormat");
    ASSERT_TRUE(note) << "nothing says that the run takes the file's format";
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains("korvanel_setparams_run.wav: 16 bits, 11025 samples per second"))
        << note->text().toStdString();

    Type(Box(104), "44100");
    EXPECT_EQ(PressOk(), kParamsUnchanged) << "this run's picture stays";
    EXPECT_EQ(ps->usSamprate, 11025) << "the run goes on at the file's rate";
    RestoreUserFormat(run);
    EXPECT_EQ(ps->usSamprate, 44100) << "the choice is stored";
    EXPECT_EQ(ps->usSampleBits, 8);

    // Back to the sound card: the dialog shows the record itself, no note.
    ASSERT_TRUE(ConfigureInput(Options{}, run, error));
    SetPictureClock(nullptr);
    CurrentSession() = Session{};
    Open();
    EXPECT_EQ(Box(104)->currentText(), "44100");
    EXPECT_FALSE(dialog->findChild<QLabel*>("runFormat"));
}

TEST_F(SetParamsTest, HelpShowsThePanelOfTheFocusedControl)
{
    Open();
    const struct {
        int id;
        int panel;
    } cases[] = {{101, 751}, {102, 752}, {114, 753}, {103, 754}, {110, 755}, {113, 756}, {104, 757}};
    for (const auto& c : cases) {
        QWidget* focus = dialog->control(c.id);
        if (auto* box = Box(c.id); box && box->lineEdit())
            focus = box->lineEdit(); // the entry field inside the box
        focus->setFocus();
        EXPECT_EQ(dialog->helpPanel(), c.panel) << c.id;
    }
    dialog->control(106)->setFocus();
    EXPECT_EQ(dialog->helpPanel(), 750) << "the dialog's general panel";
    EXPECT_EQ(Button(108)->focusPolicy(), Qt::NoFocus) << "Help takes no focus";
}

} // namespace
