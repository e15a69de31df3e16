// A chart received from a recording grows from the top of the window; the
// test leaves a screenshot taken during reception in the build tree.
#include "window_fixture.h"

#include <QImage>
#include <fstream>
#include <iterator>
#include <thread>

#include "korvanel_paths.h"

namespace {

class ReceptionViewTest : public MainWindowTest {
protected:
    std::thread writer;
    void SetUp() override
    {
        SetDefaultSettings(*settings);
        settings->usLinepels = 1808;
        settings->usColour = 64;
        settings->usSampleBits = 16; // the recording's own width
        keepSettings = true;
        primeSilence = false;
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        ::close(pipeFds[1]); // the recording ends
        pipeFds[1] = -1;
        MainWindowTest::TearDown();
        if (writer.joinable())
            writer.join();
    }
};

TEST_F(ReceptionViewTest, ChartGrowsFromTheTop)
{
    std::ifstream in(std::string(KORVANEL_SAMPLES_DIR) + "/two-charts.wav", std::ios::binary);
    std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(wav.size(), 1000000u);
    // The first picture and a little more; the pipe stays open after it.
    wav.resize(wav.size() * 2 / 5);
    const int fd = pipeFds[1];
    writer = std::thread([fd, wav] {
        std::size_t done = 0;
        while (done < wav.size()) {
            const ssize_t n = ::write(fd, wav.data() + done, wav.size() - done);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    });
    command(CMD_START_SYNC);
    ASSERT_TRUE(QTest::qWaitFor([this] { return w()->fPicyUnfolding && w()->rcnt < w()->usMaxlines - 150; }, 20000))
        << "state " << px->flag << " rows " << w()->rcnt << " recording " << fRecording;
    settle();
    const QImage shot = frame->grab().toImage();
    shot.save(QString::fromStdString(::testing::TempDir()) + "/korvanel-reception.png");
    // The rows at the top of the client show the chart: dark and light pixels.
    const QImage client = frame->client()->grab().toImage();
    int dark = 0;
    for (int x = 0; x < client.width(); ++x)
        dark += qGray(client.pixel(x, 40)) < 100;
    EXPECT_GT(dark, 10);
}

} // namespace
