// Repairs while a chart arrives: a sender whose clock runs 20 ppm slow and
// whose line starts 700 dots into the chart. The skew line drawn along the
// slanted chart and an alignment click on its edge, both while lines arrive,
// give a picture with the chart's edge at the left and its verticals
// vertical; the drift stored by the skew line keeps the next chart straight.
// Measured against the sent chart by correlation.
#include "window_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <condition_variable>
#include <cmath>
#include <filesystem>
#include <thread>

#include "correlation.h"
#include "modulator/wefax.h"
#include "platform/audio/wavfile.h"
#include "reception/frontend.h"

using namespace platform;

namespace {

constexpr int kWidth = 1808;
constexpr int kRows = 400;
constexpr int kRoll = 700; // the sent line starts this far into the chart

class ReceptionRepairTest : public MainWindowTest {
protected:
    std::thread writer;
    std::mutex mutex;
    std::condition_variable more;
    std::size_t allowed = 0; // bytes the writer may have written
    bool stop = false;
    std::atomic<std::size_t> written{0};
    std::vector<std::uint8_t> wav;
    std::vector<modulator::WefaxLayout> layout;
    modulator::GreyImage chart;
    modulator::WefaxParams params;
    struct Scratch {
        std::string dir;
        Scratch()
        {
            char tmpl[] = "/tmp/korvanel-repair-XXXXXX";
            dir = ::mkdtemp(tmpl);
        }
        ~Scratch() { std::filesystem::remove_all(dir); }
        const std::string& path() const { return dir; }
        int files() const
        {
            int n = 0;
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
                ++n;
            return n;
        }
    } saved;

    void SetUp() override
    {
        SetDefaultSettings(*settings);
        settings->usLinepels = kWidth;
        settings->usColour = 16;
        settings->usSampleBits = 8;
        keepSettings = true;
        primeSilence = false;
        // The demodulator as specified: the slant is left for the user to mend.
        SetFrontEnd(FrontEnd::kPlain);
        MainWindowTest::SetUp();
        // Saved pictures go to a directory of this test's own.
        std::snprintf(w()->szShowPath, sizeof w()->szShowPath, "%s", saved.path().c_str());
    }
    void TearDown() override
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        more.notify_all();
        if (writer.joinable())
            writer.join();
        ::close(pipeFds[1]); // the recording ends here
        pipeFds[1] = -1;
        MainWindowTest::TearDown();
        SetFrontEnd(FrontEnd::kRobust);
    }

    void MakeRecording()
    {
        chart = modulator::MakeTestChart(kWidth, kRows);
        modulator::GreyImage sent = chart;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kWidth; ++x)
                sent.pixels[static_cast<std::size_t>(y) * kWidth + (x + kRoll) % kWidth] =
                    chart.pixels[static_cast<std::size_t>(y) * kWidth + x];
        params.sampleRate = 22050; // the settings' rate
        params.bitsPerSample = 8;
        params.clockPpm = 20;
        const std::vector<modulator::GreyImage> two{sent, sent};
        layout = modulator::PlanWefax(two, params);
        const auto bytes = modulator::ToSampleBytes(modulator::ModulateWefax(two, params), 8);
        wav = audio::encodeWav(bytes.data(), bytes.size(), audio::AudioFormat{22050, 8});
        const int fd = pipeFds[1];
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        // Writes what the test allows; a full pipe is waited on in turns
        // with the test's request to stop.
        writer = std::thread([this, fd] {
            std::size_t done = 0;
            for (;;) {
                std::size_t upTo;
                {
                    std::unique_lock lock(mutex);
                    more.wait(lock, [&] { return stop || allowed > done; });
                    if (stop)
                        return;
                    upTo = allowed;
                }
                while (done < upTo) {
                    const ssize_t n = ::write(fd, wav.data() + done, upTo - done);
                    if (n > 0) {
                        done += static_cast<std::size_t>(n);
                        written = done;
                    } else if (errno == EAGAIN) {
                        pollfd p{fd, POLLOUT, 0};
                        ::poll(&p, 1, 100);
                        std::lock_guard lock(mutex);
                        if (stop)
                            return;
                    } else {
                        return;
                    }
                }
            }
        });
    }
    // Lets the recording run up to line k of picture p (44 bytes of header).
    void AllowLine(int p, int k) { Allow(44 + layout[p].LineStart(layout[p].phasingLines + k)); }
    void Allow(std::size_t bytes)
    {
        {
            std::lock_guard lock(mutex);
            allowed = std::min(std::max(allowed, bytes), wav.size());
        }
        more.notify_all();
    }
    int RowsReceived() const { return w()->usMaxlines - w()->rcnt; }

    // The rows received so far, top first, as brightness.
    Plane Received() const
    {
        std::lock_guard lock(ReceptionExclusion());
        Plane p;
        p.width = kWidth;
        for (int y = w()->usMaxlines; y > w()->rcnt; --y) {
            for (int x = 0; x < kWidth; ++x)
                p.v.push_back(255.0f - 17.0f * static_cast<float>(w()->hbm->pixel(x, y)));
            ++p.height;
        }
        return p;
    }
    Plane Chart(int rows) const
    {
        Plane p;
        p.width = kWidth;
        p.height = std::min(rows, kRows);
        for (int i = 0; i < p.width * p.height; ++i)
            p.v.push_back(chart.pixels[static_cast<std::size_t>(i)]);
        return p;
    }
    struct Measure {
        int edge;     // the column where the chart's left edge lies at the top
        double slant; // dots to the right per 100 rows
        double ncc;
    };
    Measure Measured(int dropTop = 0) const
    {
        const Plane r = Received();
        const Match m = BestShiftCorrelation(Chart(r.height - 12), r, 12);
        return Measure{m.dx, SlantPer100Rows(Chart(r.height - m.dy - dropTop), r, m.dy), m.ncc};
    }
    void WaitForRows(int rows)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return w()->fPicyUnfolding && RowsReceived() >= rows; }, 60000))
            << "rows " << RowsReceived() << " state " << px->flag << " written " << written << " of " << allowed;
    }
    QPoint At(int x, int y) const { return QPoint(x, frame->client()->height() - 1 - y); }
    void Click(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, p, frame->client()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(frame->client(), &e);
        QTest::mouseClick(frame->client(), Qt::LeftButton, Qt::NoModifier, p);
    }
};

TEST_F(ReceptionRepairTest, SkewAndAlignWhileLinesArriveAndTheNextChartComesStraight)
{
    MakeRecording();
    AllowLine(0, 160); // before the recording opens its input, which reads the header
    command(CMD_AUTO);
    ASSERT_NO_FATAL_FAILURE(WaitForRows(150));
    // The spectrum window beside the chart, for a look (left in the build tree).
    command(CMD_SPECTRUM);
    AllowLine(0, 170);
    ASSERT_NO_FATAL_FAILURE(WaitForRows(165));
    frame->grab().save("korvanel-spectrum.png");
    command(CMD_SPECTRUM);
    AllowLine(0, 260);
    ASSERT_NO_FATAL_FAILURE(WaitForRows(250));
    const Measure before = Measured();
    std::printf("before: edge at %d, slant %.2f dots per 100 rows, ncc %.3f\n", before.edge, before.slant, before.ncc);
    EXPECT_NEAR(before.slant, 20e-6 * kWidth * 100, 1.0) << "the sender's clock slants the chart";
    EXPECT_NEAR(before.edge, kRoll, 8);

    // The skew line, drawn from top to bottom along a vertical that leans
    // right by `lean` dots over 400 rows.
    const int lean = static_cast<int>(std::lround(before.slant * 4));
    command(CMD_SKEW);
    Click(At(300, 420));
    Click(At(300 + lean, 20));
    EXPECT_EQ(ps->sAdjDirection, 1) << "lines made longer, as the sender's are";
    EXPECT_GT(ps->ptlSkew.x, 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return px->fChangeSkew != 0; }, 5000));
    AllowLine(0, 300);
    ASSERT_TRUE(QTest::qWaitFor([] { return px->fChangeSkew == 0; }, 20000)) << "the skew never took effect";

    // The alignment click on the chart's edge, which now lies at one column
    // down the picture.
    ASSERT_NO_FATAL_FAILURE(WaitForRows(290));
    const Measure straight = Measured();
    std::printf("straightened: edge at %d, slant %.2f, ncc %.3f\n", straight.edge, straight.slant, straight.ncc);
    send(hwndsave, WM_HSCROLL, 0, makeLong(static_cast<std::uint16_t>(straight.edge - 100), SB_SLIDERPOSITION));
    const int first = w()->usFirstdot;
    command(CMD_ALIGN);
    Click(At(straight.edge - w()->aptlSClient.x, 200));
    AllowLine(0, 340);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w()->usFirstdot != first; }, 20000)) << "the alignment was never cut";
    ASSERT_NO_FATAL_FAILURE(WaitForRows(330));
    const Measure after = Measured();
    std::printf("repaired: edge at %d, slant %.2f dots per 100 rows, ncc %.3f\n", after.edge, after.slant, after.ncc);
    EXPECT_TRUE(after.edge <= 4 || after.edge >= kWidth - 4) << after.edge;
    // The line is drawn from a slant measured to about half a dot per 100 rows.
    EXPECT_NEAR(after.slant, 0.0, 1.0);
    EXPECT_LT(std::abs(after.slant), std::abs(before.slant) / 3);
    EXPECT_GT(after.ncc, 0.5);

    // The next chart, with the drift now in the settings: the recording runs
    // on to near its end, after the first chart was saved.
    AllowLine(1, 385);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return saved.files() >= 1 && w()->fPicyUnfolding && RowsReceived() >= 375; }, 60000))
        << "rows " << RowsReceived() << " saved " << saved.files();
    const Measure next = Measured();
    std::printf("next chart: edge at %d, slant %.2f dots per 100 rows, ncc %.3f\n", next.edge, next.slant, next.ncc);
    EXPECT_NEAR(next.slant, 0.0, 1.0);
    EXPECT_LT(std::abs(next.slant), std::abs(before.slant) / 3);
    EXPECT_GT(next.ncc, 0.5);
}

} // namespace
