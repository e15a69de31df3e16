#include "modulator/wefax.h"

#include <algorithm>
#include <complex>
#include <random>

#include "modulator/channel.h"

namespace modulator {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Noise power is counted in this bandwidth, as a receiver's filter would pass it.
constexpr double kNoiseBandwidthHz = 3000.0;

std::size_t samplesOf(double seconds, double rate)
{
    return static_cast<std::size_t>(std::llround(seconds * rate));
}

double clockFactor(const WefaxParams& p)
{
    return 1.0 + p.clockPpm * 1e-6;
}

double pixelHz(double value)
{
    return kBlackHz + (kWhiteHz - kBlackHz) * value / 255.0;
}

// One picture row resampled to the line width (area average), as frequencies.
void rowFrequencies(const GreyImage& image, int row, int width, std::vector<double>& hz)
{
    hz.assign(static_cast<std::size_t>(width), kBlackHz);
    if (image.width <= 0)
        return;
    const std::uint8_t* src = image.pixels.data() + static_cast<std::size_t>(row) * image.width;
    double scale = static_cast<double>(image.width) / width;
    for (int c = 0; c < width; ++c) {
        double lo = c * scale, hi = lo + scale, sum = 0;
        for (int i = static_cast<int>(lo); i < image.width && i < hi; ++i)
            sum += (std::min(hi, i + 1.0) - std::max(lo, static_cast<double>(i))) * src[i];
        hz[static_cast<std::size_t>(c)] = pixelHz(sum / scale);
    }
}

// Continuous-phase FM: each sample advances the phase by its frequency.
class Synth {
public:
    Synth(std::vector<float>& out, const WefaxParams& p)
        : out_(out), rate_(p.sampleRate), offset_(p.freqOffsetHz), amp_(p.amplitude)
    {
    }
    // Also keep the analytic signal, for a fading channel.
    std::vector<std::complex<float>>* analytic = nullptr;
    void toneUntil(std::size_t end, double hz)
    {
        double step = kTwoPi * (hz + offset_) / rate_;
        while (out_.size() < end)
            push(step);
    }
    // Black/white alternation at altHz (sender time stretched by the clock factor).
    void alternationUntil(std::size_t end, double altHz, double clock)
    {
        std::size_t from = out_.size();
        double cyclesPerSample = altHz / (rate_ * clock);
        double black = kTwoPi * (kBlackHz + offset_) / rate_, white = kTwoPi * (kWhiteHz + offset_) / rate_;
        for (std::size_t n = from; n < end; ++n) {
            double c = static_cast<double>(n - from) * cyclesPerSample;
            push(c - std::floor(c) < 0.5 ? black : white);
        }
    }
    // Line k from its start to the next line's start; hzAt maps the position in the line (0..1) to a frequency.
    template <typename F> void line(const WefaxLayout& l, int k, F hzAt)
    {
        double exact = static_cast<double>(l.firstLine) + k * l.samplesPerLine;
        std::size_t end = l.LineStart(k + 1);
        for (std::size_t n = out_.size(); n < end; ++n) {
            double x = std::max(0.0, (static_cast<double>(n) - exact) / l.samplesPerLine);
            push(kTwoPi * (hzAt(x) + offset_) / rate_);
        }
    }

private:
    void push(double step)
    {
        phase_ += step;
        if (phase_ >= kTwoPi)
            phase_ -= kTwoPi;
        out_.push_back(static_cast<float>(amp_ * std::sin(phase_)));
        if (analytic != nullptr)
            analytic->emplace_back(out_.back(), static_cast<float>(-amp_ * std::cos(phase_)));
    }
    std::vector<float>& out_;
    double rate_, offset_, amp_;
    double phase_ = 0;
};

// White Gaussian noise for the wanted SNR in 3 kHz (Box-Muller over mt19937,
// whose output the standard fixes, so every library gives the same noise).
void addNoise(std::vector<float>& s, const WefaxParams& p, double amplitude)
{
    if (!std::isfinite(p.snrDb))
        return;
    double signalPower = amplitude * amplitude / 2;
    double sigma = std::sqrt(signalPower * p.sampleRate / (2 * kNoiseBandwidthHz) / std::pow(10.0, p.snrDb / 10));
    const bool limited = p.passbandLoHz > 0 || p.passbandHiHz > 0;
    std::vector<float> noise(limited ? s.size() : 0);
    std::vector<float>& into = limited ? noise : s;
    std::mt19937 rng(p.seed);
    auto uniform = [&rng] { return (static_cast<double>(rng()) + 0.5) / 4294967296.0; };
    for (std::size_t i = 0; i < into.size(); i += 2) {
        double r = sigma * std::sqrt(-2 * std::log(uniform())), a = kTwoPi * uniform();
        into[i] += static_cast<float>(r * std::cos(a));
        if (i + 1 < into.size())
            into[i + 1] += static_cast<float>(r * std::sin(a));
    }
    if (!limited)
        return;
    LimitToPassband(noise, p.sampleRate, p.passbandLoHz, p.passbandHiHz);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] += noise[i];
}

} // namespace

int LineWidth(const WefaxParams& p)
{
    if (p.width > 0)
        return p.width;
    return p.ioc == 288 ? 904 : 1808;
}

double SamplesPerLine(const WefaxParams& p)
{
    return p.sampleRate * 60.0 / p.linesPerMinute * clockFactor(p);
}

std::string CheckWefaxParams(const WefaxParams& p)
{
    if (p.sampleRate != 11025 && p.sampleRate != 22050 && p.sampleRate != 44100)
        return "The sample rate must be 11025, 22050 or 44100 samples per second";
    if (p.bitsPerSample != 8 && p.bitsPerSample != 16)
        return "The sample width must be 8 or 16 bits";
    if (p.linesPerMinute != 60 && p.linesPerMinute != 90 && p.linesPerMinute != 120)
        return "The line rate must be 60, 90 or 120 lines per minute";
    if (p.ioc != 576 && p.ioc != 288)
        return "The index of cooperation must be 576 or 288";
    if (p.width != 0 && (p.width < 16 || p.width > 8192))
        return "The line width must be 16 to 8192 pixels";
    for (double s : {p.startSeconds, p.stopSeconds, p.tailSeconds, p.leadingSilenceSeconds})
        if (!(s >= 0 && s <= 3600))
            return "Tone, tail and silence lengths must be 0 to 3600 seconds";
    if (p.phasingLines < 0 || p.phasingLines > 1000)
        return "The phasing lines must be 0 to 1000";
    if (!(p.amplitude > 0 && p.amplitude <= 1))
        return "The amplitude must be above 0 and at most 1";
    if (!(std::fabs(p.clockPpm) <= 10000))
        return "The clock error must be within 10000 ppm either way";
    if (!(std::fabs(p.freqOffsetHz) <= 1000))
        return "The frequency offset must be within 1000 Hz either way";
    if (!(p.skipSeconds >= 0 && p.skipSeconds <= 3600))
        return "The late start must be 0 to 3600 seconds";
    if (std::isnan(p.snrDb))
        return "The signal-to-noise ratio must be a number";
    if (!(p.fadingHz >= 0 && p.fadingHz <= 10))
        return "The fading rate must be 0 to 10 Hz";
    if (!(p.delayMs >= 0 && p.delayMs <= 10))
        return "The second path's delay must be 0 to 10 ms";
    if (!(p.carrierHz >= 0 && p.carrierHz < p.sampleRate / 2.0 && p.carrierDb >= -100 && p.carrierDb <= 20))
        return "The carrier must be HZ:DB, below half the sample rate, -100 to 20 dB against the fax";
    if (!(p.passbandLoHz >= 0 && p.passbandHiHz >= 0 && p.passbandHiHz <= p.sampleRate / 2.0 &&
          (p.passbandHiHz == 0 || p.passbandLoHz < p.passbandHiHz)))
        return "The passband must be LO:HI with 0 <= LO < HI <= half the sample rate";
    return {};
}

bool HfChannelPreset(const std::string& name, double& fadingHz, double& delayMs)
{
    if (name == "moderate") {
        fadingHz = 0.5;
        delayMs = 1;
    } else if (name == "disturbed") {
        fadingHz = 1;
        delayMs = 2;
    } else {
        return false;
    }
    return true;
}

std::vector<WefaxLayout> PlanWefax(const std::vector<GreyImage>& pictures, const WefaxParams& p)
{
    std::vector<WefaxLayout> plan;
    double senderRate = p.sampleRate * clockFactor(p);
    std::size_t pos = samplesOf(p.leadingSilenceSeconds, p.sampleRate);
    for (const GreyImage& picture : pictures) {
        WefaxLayout l;
        l.samplesPerLine = SamplesPerLine(p);
        l.startTone = pos;
        l.firstLine = pos + samplesOf(p.startSeconds, senderRate);
        l.phasingLines = p.phasingLines;
        l.pictureLines = picture.height;
        l.stopTone = l.LineStart(l.phasingLines + l.pictureLines);
        l.tail = l.stopTone + samplesOf(p.stopSeconds, senderRate);
        l.end = l.tail + samplesOf(p.tailSeconds, senderRate);
        pos = l.end;
        plan.push_back(l);
    }
    return plan;
}

std::vector<float> ModulateWefax(const GreyImage& picture, const WefaxParams& p)
{
    return ModulateWefax(std::vector<GreyImage>{picture}, p);
}

std::vector<float> ModulateWefax(const std::vector<GreyImage>& pictures, const WefaxParams& p)
{
    std::vector<float> out;
    if (!CheckWefaxParams(p).empty())
        return out;
    for (const GreyImage& g : pictures)
        if (g.width < 0 || g.height < 0 || g.pixels.size() != static_cast<std::size_t>(g.width) * g.height)
            return out;
    std::vector<WefaxLayout> plan = PlanWefax(pictures, p);
    out.reserve(plan.empty() ? 0 : plan.back().end);
    out.resize(samplesOf(p.leadingSilenceSeconds, p.sampleRate), 0.0f);

    Synth synth(out, p);
    std::vector<std::complex<float>> analytic;
    if (p.fadingHz > 0) {
        analytic.reserve(out.capacity());
        analytic.resize(out.size());
        synth.analytic = &analytic;
    }
    int width = LineWidth(p);
    std::vector<double> hz;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const WefaxLayout& l = plan[i];
        if (p.toneApt)
            synth.toneUntil(l.firstLine, StartToneHz(p.ioc));
        else
            synth.alternationUntil(l.firstLine, StartToneHz(p.ioc), clockFactor(p));
        // Phasing: black, with a white pulse that ends where the picture line
        // begins, or is centred on it.
        for (int k = 0; k < l.phasingLines; ++k) {
            if (p.centredPulse)
                synth.line(l, k, [](double x) {
                    return x >= 1.0 - kPhasingPulse / 2 || x < kPhasingPulse / 2 ? kWhiteHz : kBlackHz;
                });
            else
                synth.line(l, k, [](double x) { return x >= 1.0 - kPhasingPulse ? kWhiteHz : kBlackHz; });
        }
        for (int r = 0; r < l.pictureLines; ++r) {
            rowFrequencies(pictures[i], r, width, hz);
            synth.line(l, l.phasingLines + r, [&hz, width](double x) {
                return hz[static_cast<std::size_t>(std::min(static_cast<int>(x * width), width - 1))];
            });
        }
        if (p.toneApt)
            synth.toneUntil(l.tail, kStopToneHz);
        else
            synth.alternationUntil(l.tail, kStopToneHz, clockFactor(p));
        synth.toneUntil(l.end, kBlackHz);
    }
    if (p.fadingHz > 0) {
        ChannelParams channel;
        channel.fadingHz = p.fadingHz;
        channel.delayMs = p.delayMs;
        out = FadeTwoPaths(analytic, p.sampleRate, channel, p.seed);
    }
    double amplitude = p.amplitude;
    if (p.carrierHz > 0) {
        const double c = std::pow(10.0, p.carrierDb / 20), scale = 1 / (1 + c);
        amplitude *= scale;
        const double step = kTwoPi * p.carrierHz / p.sampleRate;
        double phase = 0;
        for (float& v : out) {
            v = static_cast<float>(v * scale + c * amplitude * std::sin(phase));
            phase += step;
            if (phase >= kTwoPi)
                phase -= kTwoPi;
        }
    }
    const std::size_t from = samplesOf(p.leadingSilenceSeconds, p.sampleRate);
    const std::size_t skip = std::min(samplesOf(p.skipSeconds, p.sampleRate), out.size() - std::min(from, out.size()));
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(from + skip));
    addNoise(out, p, amplitude);
    for (float& s : out)
        s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

bool ParseInterference(const std::string& name, Interference& kind)
{
    if (name == "carrier")
        kind = Interference::kCarrier;
    else if (name == "rtty")
        kind = Interference::kRtty;
    else if (name == "speech")
        kind = Interference::kSpeech;
    else
        return false;
    return true;
}

std::vector<float> MakeInterference(Interference kind, double seconds, int sampleRate, double centreHz,
                                    double amplitude, std::uint32_t seed)
{
    const std::size_t n = samplesOf(seconds, sampleRate);
    std::vector<float> out(n, 0.0f);
    std::mt19937 rng(seed);
    if (kind == Interference::kSpeech) {
        std::normal_distribution<float> gauss(0.0f, 1.0f);
        for (float& v : out)
            v = gauss(rng);
        LimitToPassband(out, sampleRate, 300, 3000);
        // Talk: bursts of 0.2 to 2 s with a syllable rhythm, pauses of 0.2 to 3 s.
        std::uniform_real_distribution<double> burst(0.2, 2.0), pause(0.2, 3.0), syllable(3.0, 6.0);
        std::size_t i = 0;
        while (i < n) {
            const std::size_t on = std::min(n, i + samplesOf(burst(rng), sampleRate));
            const double rate = syllable(rng);
            for (std::size_t k = i; k < on; ++k)
                out[k] *=
                    static_cast<float>(amplitude / 3 * (0.6 + 0.4 * std::sin(kTwoPi * rate * (k - i) / sampleRate)));
            const std::size_t off = std::min(n, on + samplesOf(pause(rng), sampleRate));
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(on), out.begin() + static_cast<std::ptrdiff_t>(off),
                      0.0f);
            i = off;
        }
        return out;
    }
    const std::size_t bit = samplesOf(1.0 / 50.0, sampleRate); // 50 baud
    double phase = 0;
    bool space = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (kind == Interference::kRtty && i % bit == 0)
            space = (rng() & 1u) != 0;
        const double hz = kind == Interference::kRtty ? centreHz + (space ? 85.0 : -85.0) : centreHz;
        phase += kTwoPi * hz / sampleRate;
        if (phase >= kTwoPi)
            phase -= kTwoPi;
        out[i] = static_cast<float>(amplitude * std::sin(phase));
    }
    return out;
}

std::vector<std::uint8_t> ToSampleBytes(const std::vector<float>& samples, int bitsPerSample)
{
    std::vector<std::uint8_t> bytes;
    if (bitsPerSample == 8) {
        bytes.reserve(samples.size());
        for (float s : samples)
            bytes.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(128 + 127.0 * s), 0L, 255L)));
    } else {
        bytes.reserve(samples.size() * 2);
        for (float s : samples) {
            auto v = static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::clamp(std::lround(32767.0 * s), -32768L, 32767L)));
            bytes.push_back(static_cast<std::uint8_t>(v));
            bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    }
    return bytes;
}

} // namespace modulator
