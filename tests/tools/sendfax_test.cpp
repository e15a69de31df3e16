// korvanel-sendfax run as a program: usage errors, file errors, the
// recordings it writes, and the sample recordings made by the build.
#include "korvanel_paths.h"
#include "modulator/wefax.h"
#include "platform/audio/wavfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct Result {
    int status;
    std::string output;
};

Result sendfax(const std::string& args)
{
    std::string command = std::string(KORVANEL_SENDFAX) + " " + args + " 2>&1";
    Result r{-1, {}};
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
        r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

platform::audio::WavInfo header(const std::string& path)
{
    platform::audio::WavInfo info;
    std::string error;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
        EXPECT_TRUE(platform::audio::readWavHeader(f, info, error)) << error;
        std::fclose(f);
    }
    return info;
}

const std::string kDir = ::testing::TempDir();

} // namespace

TEST(Sendfax, UsageErrorsExitWith2)
{
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"", "Give an input picture and an output file"},
        {"--chart", "Give one output file with --chart"},
        {"--chart a.wav b.wav", "Give one output file with --chart"},
        {"--frobnicate 3 --chart x.wav", "Unknown option --frobnicate"},
        {"--chart x.wav --rate", "The option --rate needs a value"},
        {"--rate 8000 --chart x.wav", "The sample rate must be 11025, 22050 or 44100 samples per second"},
        {"--bits 12 --chart x.wav", "The sample width must be 8 or 16 bits"},
        {"--lpm 100 --chart x.wav", "The line rate must be 60, 90 or 120 lines per minute"},
        {"--ioc 300 --chart x.wav", "The index of cooperation must be 576 or 288"},
        {"--snr loud --chart x.wav", "The option --snr does not take 'loud'"},
        {"--width 12x --chart x.wav", "The option --width does not take '12x'"},
        {"--amplitude 1.5 --chart x.wav", "The amplitude must be above 0 and at most 1"},
        {"--repeat 0 --chart x.wav", "The picture can be sent 1 to 100 times"},
        {"--passband wide --chart x.wav", "The option --passband does not take 'wide'"},
        {"--passband 3300:300 --chart x.wav", "The passband must be LO:HI with 0 <= LO < HI <= half the sample rate"},
        {"--fading 20 --chart x.wav", "The fading rate must be 0 to 10 Hz"},
        {"--fading 1 --delay 11 --chart x.wav", "The second path's delay must be 0 to 10 ms"},
        {"--chart-pgm c.pgm in.pgm out.wav", "--chart-pgm needs --chart"},
        {"--chart --detail-chart x.wav", "Send --chart or --detail-chart, not both"},
        {"--noise-after-channel poor --chart x.wav",
         "The option --noise-after-channel takes moderate or disturbed, not 'poor'"},
        {"--carrier 1900 --chart x.wav", "The option --carrier does not take '1900'"},
        {"--carrier 0:-6 --chart x.wav", "The option --carrier does not take '0:-6'"},
        {"--carrier 1900:30 --chart x.wav",
         "The carrier must be HZ:DB, below half the sample rate, -100 to 20 dB against the fax"},
        {"--apt-form beep --chart x.wav", "The option --apt-form does not take 'beep'"},
        {"--phasing-pulse middle --chart x.wav", "The option --phasing-pulse does not take 'middle'"},
        {"--phasing-lines -1 --chart x.wav", "The phasing lines must be 0 to 1000"},
        {"--skip-seconds -2 --chart x.wav", "The late start must be 0 to 3600 seconds"},
        {"--interference morse x.wav", "The option --interference does not take 'morse'"},
        {"--interference rtty --interference-level 2 x.wav", "The interference level must be above 0 and at most 1"},
        {"--chart --chart-height 4000 --lpm 60 x.wav",
         "The recording would last more than an hour: send fewer or smaller pictures"},
    };
    for (const Case& c : cases) {
        Result r = sendfax(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.output, "korvanel-sendfax: " + std::string(c.message) + "\nTry 'korvanel-sendfax --help'.\n")
            << c.args;
    }
    Result help = sendfax("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: korvanel-sendfax", 0), 0u);
}

TEST(Sendfax, FileErrorsExitWith1)
{
    Result missing = sendfax(kDir + "no-such-picture.pgm " + kDir + "out.wav");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "korvanel-sendfax: Cannot open the picture " + kDir + "no-such-picture.pgm\n");

    Result unwritable = sendfax("--chart --chart-height 2 /no-such-dir/out.wav");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.output, "korvanel-sendfax: Cannot write the recording /no-such-dir/out.wav\n");
}

TEST(Sendfax, WritesTheRecordingOfChartOrPicture)
{
    // The chart, with its PGM.
    std::string wav = kDir + "sendfax_chart.wav", pgm = kDir + "sendfax_chart.pgm";
    Result r =
        sendfax("--chart --chart-height 10 --phasing 2 --start 0.5 --stop 0.5 --tail 0 --chart-pgm " + pgm + " " + wav);
    ASSERT_EQ(r.status, 0) << r.output;
    modulator::GreyImage chart;
    std::string error;
    ASSERT_TRUE(modulator::ReadPgm(pgm, chart, error)) << error;
    EXPECT_EQ(chart.pixels, modulator::MakeTestChart(1808, 10).pixels);
    modulator::WefaxParams p;
    p.phasingLines = 2;
    p.startSeconds = p.stopSeconds = 0.5;
    p.tailSeconds = 0;
    platform::audio::WavInfo info = header(wav);
    EXPECT_EQ(info.format.sampleRate, 22050u);
    EXPECT_EQ(info.format.bitsPerSample, 16u);
    EXPECT_EQ(info.dataBytes, 2 * modulator::PlanWefax({chart}, p).at(0).end);

    // A picture of our own, sent twice at another rate and width.
    modulator::GreyImage small{4, 3, std::vector<std::uint8_t>(12, 200)};
    std::string in = kDir + "sendfax_small.pgm";
    ASSERT_TRUE(modulator::WritePgm(in, small));
    r = sendfax("--rate 11025 --bits 8 --ioc 288 --lpm 60 --repeat 2 --snr 15 --ppm 50 " + in + " " + wav);
    ASSERT_EQ(r.status, 0) << r.output;
    p = modulator::WefaxParams{};
    p.sampleRate = 11025;
    p.linesPerMinute = 60;
    p.clockPpm = 50;
    info = header(wav);
    EXPECT_EQ(info.format.sampleRate, 11025u);
    EXPECT_EQ(info.format.bitsPerSample, 8u);
    EXPECT_EQ(info.dataBytes, modulator::PlanWefax({small, small}, p).at(1).end);
}

TEST(Sendfax, BuildMadeTheSampleRecordings)
{
    platform::audio::WavInfo demo = header(KORVANEL_SAMPLES_DIR "/demo.wav");
    EXPECT_EQ(demo.format.sampleRate, 11025u);
    EXPECT_EQ(demo.format.bitsPerSample, 8u);
    EXPECT_GE(demo.dataBytes, 60u * 11025u);
    EXPECT_LE(demo.dataBytes, 90u * 11025u);

    platform::audio::WavInfo two = header(KORVANEL_SAMPLES_DIR "/two-charts.wav");
    EXPECT_EQ(two.format.sampleRate, 22050u);
    EXPECT_EQ(two.format.bitsPerSample, 16u);
    modulator::GreyImage chart;
    std::string error;
    EXPECT_TRUE(modulator::ReadPgm(KORVANEL_SAMPLES_DIR "/test-chart.pgm", chart, error)) << error;
    EXPECT_EQ(chart.width, 1808);
    EXPECT_EQ(chart.height, 600);
}
