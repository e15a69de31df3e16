// The settings dialogs from the main window: the first run with and without
// someone to answer, a change in Set Parameters making a new picture, and a
// termination signal while a dialog is open.
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QSpinBox>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include "modulator/wefax.h"

#include "dialogs/setinitial.h"
#include "dialogs/setparams.h"
#include "platform/signals.h"
#include "run/runinput.h"

using namespace platform;

namespace {

// Answers the next modal dialog of type D, once, as a user would.
template <class D> class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(D*)> act) : act_(std::move(act))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
                timer_.stop();
                ++seen;
                act_(d);
            }
        });
        timer_.start(5);
    }
    int seen = 0;

private:
    std::function<void(D*)> act_;
    QTimer timer_;
};

// Every event posted before this call has been handled.
void DrainPosted()
{
    bool done = false;
    QMetaObject::invokeMethod(
        qApp, [&done] { done = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 5000));
}

class FirstRunTest : public MainWindowTest {
protected:
    QString shownDirection, shownHours, shownMinutes;
    DialogAnswer<SetInitialDialog> answer{[this](SetInitialDialog* d) {
        shownHours = qobject_cast<QSpinBox*>(d->control(703))->text();
        shownMinutes = qobject_cast<QSpinBox*>(d->control(704))->text();
        shownDirection = qobject_cast<QSpinBox*>(d->control(705))->text();
        QTest::mouseClick(d->control(707), Qt::LeftButton); // only OK
    }};
    void SetUp() override
    {
        setenv("TZ", "XYZ-2:30", 1); // a clock 2 h 30 ahead of UTC
        tzset();
        firstRun = true;
        ::testing::internal::CaptureStderr();
        MainWindowTest::SetUp();
        DrainPosted();
        stderrText = ::testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        unsetenv("TZ");
        tzset();
    }
    std::string stderrText;
};

TEST_F(FirstRunTest, OffersTheTimeZoneDifference)
{
    EXPECT_FALSE(fInit);
    ASSERT_EQ(answer.seen, 1) << "Set Initial Parameters opened once";
    EXPECT_EQ(shownHours, "2");
    EXPECT_EQ(shownMinutes, "30");
    EXPECT_EQ(shownDirection, "ahead of");
    EXPECT_EQ(ps->intTimeDif, -9000);
    EXPECT_EQ(stderrText.find("first run"), std::string::npos) << stderrText;
    // Opened again later, the dialog shows what is stored.
    DialogAnswer<SetInitialDialog> again(
        [](SetInitialDialog* d) { QTest::mouseClick(d->control(708), Qt::LeftButton); });
    command(CMD_INITIAL_PARAMETERS);
    ASSERT_TRUE(QTest::qWaitFor([&again] { return again.seen == 1; }, 5000));
}

class UnattendedFirstRunTest : public FirstRunTest {
protected:
    void SetUp() override
    {
        unattended = true;
        FirstRunTest::SetUp();
    }
};

TEST_F(UnattendedFirstRunTest, TakesTheDefaultsWithoutADialog)
{
    EXPECT_FALSE(fInit);
    EXPECT_EQ(answer.seen, 0) << "a dialog nobody can answer was opened";
    EXPECT_EQ(ps->intTimeDif, 0);
    EXPECT_NE(stderrText.find("first run: the default settings are taken"), std::string::npos) << stderrText;
}

TEST_F(MainWindowTest, SetParametersChangeMakesANewPicture)
{
    ASSERT_EQ(w()->usLinepels, 1102);
    DialogAnswer<SetParamsDialog> answer([](SetParamsDialog* d) {
        auto* dots = qobject_cast<QLineEdit*>(d->control(102));
        dots->selectAll();
        QTest::keyClicks(dots, "904");
        QTest::mouseClick(d->control(106), Qt::LeftButton);
    });
    command(CMD_SET_PARAMETERS);
    ASSERT_TRUE(QTest::qWaitFor([this] { return w()->usLinepels == 904; }, 5000)) << "no New after the change";
    EXPECT_EQ(ps->usLinepels, 904);
}

TEST_F(MainWindowTest, TerminationSignalWithADialogOpenEndsInOrder)
{
    onTerminationSignal([] {
        if (hwndsave)
            post(hwndsave, WM_CLOSE);
    });
    settings->usIOC = 576;
    DialogAnswer<SetParamsDialog> answer([](SetParamsDialog* d) {
        auto* dots = qobject_cast<QLineEdit*>(d->control(102));
        QTest::keyClicks(dots, "1"); // empties the IOC
        EXPECT_EQ(ps->usIOC, 0);
        std::raise(SIGTERM);
    });
    platform::post(hwndsave, WM_COMMAND, CMD_SET_PARAMETERS, 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return pwsave == nullptr; }, 10000)) << "no orderly end";
    EXPECT_EQ(answer.seen, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(ps->usIOC, 576) << "the dialog ended as if cancelled";
    EXPECT_EQ(ps->usLinepels, 1102);
}

} // namespace

namespace {

// A line rate changed in Set Parameters between two pictures of one
// recording: the second picture, sent at 60 lines a minute, is received with
// as many rows as it was sent (at 120 it would come out twice as long).
class LineRateChangeTest : public MainWindowTest {
protected:
    std::vector<std::thread> writers;
    void SetUp() override
    {
        SetDefaultSettings(*settings);
        settings->usLinepels = 904;
        settings->usIOC = 288;
        keepSettings = true;
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        for (auto& t : writers)
            t.join();
        ::close(pipeFds[1]);
        pipeFds[1] = -1;
        MainWindowTest::TearDown();
    }
    // Sends one chart at a line rate into the pipe, from a thread.
    void Send(int linesPerMinute)
    {
        modulator::WefaxParams p;
        p.sampleRate = 22050;
        p.bitsPerSample = 8;
        p.linesPerMinute = linesPerMinute;
        p.ioc = 288;
        p.width = 904;
        p.startSeconds = 3;
        p.phasingLines = 10;
        p.stopSeconds = 3;
        p.snrDb = 40;
        const auto bytes =
            modulator::ToSampleBytes(modulator::ModulateWefax(modulator::MakeTestChart(904, kRows), p), 8);
        const int fd = pipeFds[1];
        writers.emplace_back([fd, bytes] {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    return;
                done += static_cast<std::size_t>(n);
            }
        });
    }
    // Receives one picture with Start on sync; the rows it has.
    int ReceiveOne(int linesPerMinute)
    {
        command(CMD_START_SYNC);
        Send(linesPerMinute);
        const bool ended =
            QTest::qWaitFor([this] { return w()->fPicyStarted && !w()->fPicyUnfolding && !fRecording; }, 60000);
        EXPECT_TRUE(ended) << "no picture at " << linesPerMinute << " lines a minute, state " << px->flag;
        return w()->usMaxlines - w()->rcnt;
    }
    static constexpr int kRows = 40;
};

TEST_F(LineRateChangeTest, TakesEffectOnTheNextPicture)
{
    const int first = ReceiveOne(120);
    EXPECT_NEAR(first, kRows, 3) << "120 lines a minute received at 120";
    DialogAnswer<SetParamsDialog> answer([](SetParamsDialog* d) {
        auto* lines = qobject_cast<QComboBox*>(d->control(101));
        lines->lineEdit()->selectAll();
        QTest::keyClicks(lines->lineEdit(), "60");
        QTest::mouseClick(d->control(106), Qt::LeftButton);
    });
    command(CMD_SET_PARAMETERS);
    ASSERT_TRUE(QTest::qWaitFor([this, &answer] { return answer.seen == 1 && w()->fPicyStarted == 0; }, 5000))
        << "no New after the change";
    const int second = ReceiveOne(60);
    EXPECT_NEAR(second, kRows, 3) << "60 lines a minute received after the change";
}

} // namespace

namespace {

// A file run uses the file's format; at exit the user's own comes back,
// except what the user chose in Set Parameters during the run.
TEST(FileRunFormat, ChoiceMadeDuringTheRunIsKept)
{
    SAVDATA s{};
    SetDefaultSettings(s);
    ps = &s;
    RunInput input;
    input.overridden = true;
    input.userRate = 22050;
    input.userBits = 8;
    input.runRate = 11025; // the file's format
    input.runBits = 16;
    struct Case {
        std::uint16_t rateAtExit, bitsAtExit; // as the run leaves them
        std::uint16_t rateStored, bitsStored;
    };
    const Case cases[] = {
        {11025, 16, 22050, 8}, // nothing chosen: the user's own format back
        {44100, 16, 44100, 8}, // a rate chosen in the dialog is kept
        {11025, 8, 22050, 8},  // the width chosen equals the user's own
        {44100, 8, 44100, 8},
    };
    for (const Case& c : cases) {
        s.usSamprate = c.rateAtExit;
        s.usSampleBits = c.bitsAtExit;
        s.usLinesmin = 60;
        RestoreUserFormat(input);
        EXPECT_EQ(s.usSamprate, c.rateStored) << c.rateAtExit;
        EXPECT_EQ(s.usSampleBits, c.bitsStored) << c.bitsAtExit;
        EXPECT_EQ(s.usHalfline, s.usSamprate * 60 / 60 / 2) << "follows what is stored";
    }
    ps = nullptr;
}

} // namespace
