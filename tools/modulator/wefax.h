// The WEFAX modulator: turns grey pictures into the audio of a weather-fax
// transmission (start tone, phasing lines, picture lines, stop tone, a black
// tail), with optional noise, tuning offset and sender clock error. Used to
// make test and demo recordings; needs neither Qt nor a sound card.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace modulator {

struct GreyImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // row 0 = top, 0 black .. 255 white
};

// Our own test chart: grey ramp and steps, line gratings, circles, a curve,
// blocks and a border. The same size always gives the same picture.
GreyImage MakeTestChart(int width, int height);
// Fine patterns that alternate near the stop and start tones at 60, 90 and
// 120 lines per minute: gratings, checkerboards and hatching of 2 to 9 dots,
// each over a quarter of the line, band after band.
GreyImage MakePatternChart(int width, int height);
// Detail of 1 and 2 dots: gratings across and down, thin lines, rings and
// text of 5 x 7 dots, for 120 lines per minute.
GreyImage MakeDetailChart(int width, int height);

// Binary PGM (P5, maxval up to 255) in memory and on disk.
std::string EncodePgm(const GreyImage& image);
bool DecodePgm(const std::string& bytes, GreyImage& image, std::string& error);
bool ReadPgm(const std::string& path, GreyImage& image, std::string& error);
bool WritePgm(const std::string& path, const GreyImage& image);

struct WefaxParams {
    int sampleRate = 22050;
    int bitsPerSample = 16;
    int linesPerMinute = 120;
    int ioc = 576;
    int width = 0; // pixels per line; 0: 1808 for IOC 576, 904 for IOC 288
    double startSeconds = 5;
    int phasingLines = 20;
    double stopSeconds = 5;
    double tailSeconds = 1;
    double snrDb = INFINITY; // in a 3 kHz bandwidth
    double freqOffsetHz = 0;
    double clockPpm = 0; // sender clock error: stretches every duration by (1 + ppm 1e-6)
    double leadingSilenceSeconds = 0;
    double amplitude = 0.7;
    std::uint32_t seed = 1;
    // HF channel: Rayleigh fading of two paths, noise in a receiver's passband.
    double fadingHz = 0;                       // Doppler spread of each path; 0: one steady path
    double delayMs = 1;                        // the second path's delay when fading
    double passbandLoHz = 0, passbandHiHz = 0; // 0 and 0: noise over the whole band
    // A steady carrier at carrierHz (0: none), carrierDb against the fax
    // signal's power, added after the channel like the noise. With one the
    // fax is sent that much lower, so the sum keeps the peak level.
    double carrierHz = 0, carrierDb = 0;
    // How other senders differ: start and stop as plain audio tones instead
    // of the black/white alternation, the phasing pulse centred on the line
    // start (half at the end of one line, half at the start of the next),
    // and a recording joined this many seconds after the first start tone
    // began (the layout still counts from the unskipped transmission).
    bool toneApt = false;
    bool centredPulse = false;
    double skipSeconds = 0;
};

// The mid-latitude HF channels of ITU-R F.1487 by name, "moderate" (0.5 Hz
// Doppler spread, 1 ms) and "disturbed" (1 Hz, 2 ms): false for another name.
bool HfChannelPreset(const std::string& name, double& fadingHz, double& delayMs);

// What the path from the sender to the receiver does to a recording: noise,
// tuning, the sender's clock, fading and the receiver's passband (the fields
// of WefaxParams of the same meaning). For tests and measurements that
// describe conditions in tables.
struct Conditions {
    double snr = INFINITY, offset = 0, ppm = 0, fading = 0, delay = 1, passLo = 0, passHi = 0;
    double carrierHz = 0, carrierDb = 0;

    void applyTo(WefaxParams& p) const
    {
        p.snrDb = snr;
        p.freqOffsetHz = offset;
        p.clockPpm = ppm;
        p.fadingHz = fading;
        p.delayMs = delay;
        p.passbandLoHz = passLo;
        p.passbandHiHz = passHi;
        p.carrierHz = carrierHz;
        p.carrierDb = carrierDb;
    }
};

constexpr double kBlackHz = 1500.0;
constexpr double kWhiteHz = 2300.0;
constexpr double kStopToneHz = 450.0;
constexpr double kPhasingPulse = 0.05; // white pulse at the end of each phasing line, part of a line

// The start tone's alternation rate for an index of cooperation.
inline double StartToneHz(int ioc)
{
    return ioc == 288 ? 675.0 : 300.0;
}
int LineWidth(const WefaxParams& params);
// Samples per line including the clock error, as a double.
double SamplesPerLine(const WefaxParams& params);

// Where one transmission lies in the recording, in samples.
struct WefaxLayout {
    std::size_t startTone = 0; // first sample of the start tone
    std::size_t firstLine = 0; // first phasing line; line k starts at firstLine + round(k * samplesPerLine)
    int phasingLines = 0;      // the picture's row r is line phasingLines + r
    int pictureLines = 0;
    std::size_t stopTone = 0; // first sample of the stop tone
    std::size_t tail = 0;     // first sample of the black tail
    std::size_t end = 0;      // one past the last sample of the transmission
    double samplesPerLine = 0;
    std::size_t LineStart(int k) const
    {
        return firstLine + static_cast<std::size_t>(std::llround(k * samplesPerLine));
    }
};

// Empty when the parameters can be used, otherwise what is wrong with them.
std::string CheckWefaxParams(const WefaxParams& params);

// The layout of pictures sent back to back after the leading silence.
std::vector<WefaxLayout> PlanWefax(const std::vector<GreyImage>& pictures, const WefaxParams& params);

// Samples in [-1, 1]; empty when the parameters are refused.
std::vector<float> ModulateWefax(const GreyImage& picture, const WefaxParams& params);
std::vector<float> ModulateWefax(const std::vector<GreyImage>& pictures, const WefaxParams& params);

// Signals that must never start or end a picture, for false-start tests:
// a steady carrier, RTTY (170 Hz shift, 50 baud, random letters) about a
// centre, and bursts of noise in the speech band (300-3000 Hz) that come and
// go like talk. Peak level about `amplitude`.
enum class Interference { kCarrier, kRtty, kSpeech };
bool ParseInterference(const std::string& name, Interference& kind);
std::vector<float> MakeInterference(Interference kind, double seconds, int sampleRate, double centreHz,
                                    double amplitude, std::uint32_t seed);

// 8-bit unsigned centred on 128, or 16-bit signed little-endian.
std::vector<std::uint8_t> ToSampleBytes(const std::vector<float>& samples, int bitsPerSample);

} // namespace modulator
