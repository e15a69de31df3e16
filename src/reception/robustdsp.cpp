#include "reception/robustdsp.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace robust {

namespace {

constexpr double kMinSwingHz = 100.0;  // RMS swing below which a window holds no tone
constexpr double kNoiseBlocks = 300.0; // blocks the power is averaged over (about a second)
constexpr double kSmoothBlocks = 8.0;  // blocks a noise measure is averaged over
constexpr double kNoiseDown = 0.1;     // how fast the noise follows a lower measure
constexpr double kNoiseUp = 0.002;     // and a higher one
constexpr int kCarrierBlocks = 4;      // spectra summed before a judgement, about 1.5 s
constexpr double kCarrierPeak = 40.0;  // a carrier's line over its neighbours' median
constexpr double kCarrierShare = 0.02; // and its least share of the band's power
constexpr double kFaxToneShare = 0.45; // a line with more is the fax's own tone (phasing's black)
constexpr double kFaxLineHz = 80.0;    // black and white lines either side not taken for carriers

// The Hann window and the twiddle factors of the carrier search's FFT.
struct FftTables {
    double window[CarrierFinder::kSize];
    std::complex<double> twiddle[CarrierFinder::kSize / 2];
    FftTables()
    {
        for (int k = 0; k < CarrierFinder::kSize; ++k)
            window[k] = 0.5 - 0.5 * std::cos(kTwoPi * k / CarrierFinder::kSize);
        for (int k = 0; k < CarrierFinder::kSize / 2; ++k)
            twiddle[k] = std::polar(1.0, -kTwoPi * k / CarrierFinder::kSize);
    }
};

const FftTables& Tables()
{
    static const FftTables tables;
    return tables;
}

// In-place radix-2 FFT of kSize points.
void Fft(std::complex<double>* a)
{
    constexpr std::size_t n = CarrierFinder::kSize;
    const FftTables& t = Tables();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2, step = n / 2; len <= n; len <<= 1, step >>= 1)
        for (std::size_t i = 0; i < n; i += len)
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], b = a[i + k + len / 2], w = t.twiddle[k * step];
                const std::complex<double> v{b.real() * w.real() - b.imag() * w.imag(),
                                             b.real() * w.imag() + b.imag() * w.real()};
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
}

} // namespace

Section LowPassSection(double cutoff, double q)
{
    // Bilinear transform of 1 / (s^2 + s/q + 1) at the prewarped cutoff.
    const double k = std::tan(kTwoPi / 2.0 * cutoff);
    const double norm = 1.0 / (1.0 + k / q + k * k);
    Section s;
    s.b0 = k * k * norm;
    s.b1 = 2.0 * s.b0;
    s.b2 = s.b0;
    s.a1 = 2.0 * (k * k - 1.0) * norm;
    s.a2 = (1.0 - k / q + k * k) * norm;
    return s;
}

void Notch::design(double centre, double width)
{
    // Zeros on the unit circle at the centre, poles just inside them; unit gain far off.
    const double r = std::clamp(1.0 - width * kTwoPi / 2.0, 0.5, 0.9999), c = std::cos(kTwoPi * centre);
    b1 = -2.0 * c;
    a1 = -2.0 * r * c;
    a2 = r * r;
    gain = (1.0 + a1 + a2) / (2.0 + b1);
    z1 = z2 = 0.0;
}

void Baseband::configure(double rate, double centreHz, double cutoffHz)
{
    rate_ = rate;
    centre_ = centreHz;
    cutoff_ = cutoffHz;
    notchHz_ = 0.0;
    design();
    clear();
}

void Baseband::retune(double rate, double cutoffHz)
{
    const Section held[2] = {sections_[0], sections_[1]};
    rate_ = rate;
    cutoff_ = cutoffHz;
    design();
    for (int k = 0; k < 2; ++k) {
        sections_[k].z1 = held[k].z1;
        sections_[k].z2 = held[k].z2;
    }
    if (notchHz_ > 0.0)
        setNotch(notchHz_);
}

void Baseband::design()
{
    const double cutoff = std::min(cutoff_ / rate_, 0.45);
    // Fourth-order Butterworth: the two section qualities of its pole pairs.
    sections_[0] = LowPassSection(cutoff, 0.5411961001461969);
    sections_[1] = LowPassSection(cutoff, 1.3065629648763766);
    rotRe_ = std::cos(kTwoPi * centre_ / rate_);
    rotIm_ = -std::sin(kTwoPi * centre_ / rate_);
}

void Baseband::setNotch(double hz)
{
    notchHz_ = hz;
    if (hz > 0.0)
        notch_.design(hz / rate_, 30.0 / rate_);
}

void PowerMeter::clear()
{
    m2_ = m4_ = noise_ = signal_ = blockNoise_ = power_ = 0.0;
    n_ = blocks_ = 0;
}

void PowerMeter::closeBlock()
{
    const double m2 = m2_ / n_, m4 = m4_ / n_;
    m2_ = m4_ = 0.0;
    n_ = 0;
    signal_ = std::sqrt(std::max(0.0, 2.0 * m2 * m2 - m4));
    const double noise = std::max(0.0, m2 - signal_);
    ++blocks_;
    // Fading that changes the envelope within a block, and a band narrower
    // than the signal's, read as noise: the noise is the lower edge of the
    // blocks' measures, which it follows down at once and up slowly.
    const double first = 1.0 / std::min(static_cast<double>(blocks_), kSmoothBlocks);
    blockNoise_ += first * (noise - blockNoise_);
    power_ += 1.0 / std::min(static_cast<double>(blocks_), kNoiseBlocks) * (m2 - power_);
    if (blocks_ <= kSmoothBlocks)
        noise_ = blockNoise_;
    else
        noise_ += (blockNoise_ < noise_ ? kNoiseDown : kNoiseUp) * (blockNoise_ - noise_);
}

void CarrierFinder::configure(double rate, double loHz, double hiHz)
{
    every_ = std::max(1, static_cast<int>(std::lround(rate / 11025.0)));
    rate_ = rate / every_;
    loHz_ = loHz;
    hiHz_ = hiHz;
    clear();
}

void CarrierFinder::clear()
{
    std::fill(std::begin(spectrum_), std::end(spectrum_), 0.0);
    filled_ = skip_ = blocks_ = 0;
    sum_ = 0.0;
}

bool CarrierFinder::closeBlock()
{
    filled_ = 0;
    static thread_local std::complex<double> a[kSize];
    const double* window = Tables().window;
    for (int k = 0; k < kSize; ++k)
        a[k] = buffer_[k] * window[k];
    Fft(a);
    for (int k = 0; k < kSize / 2; ++k)
        spectrum_[k] += std::norm(a[k]);
    if (++blocks_ < kCarrierBlocks)
        return false;

    const double binHz = rate_ / kSize;
    const int lo = static_cast<int>(loHz_ / binHz), hi = std::min(kSize / 2 - 1, static_cast<int>(hiHz_ / binHz) + 1);
    double total = 0.0, best = 0.0;
    int at = -1;
    for (int k = lo; k <= hi; ++k) {
        total += spectrum_[k];
        const double hz = k * binHz;
        if (std::any_of(std::begin(avoid_), std::end(avoid_), [hz](double a) { return std::abs(hz - a) < kFaxLineHz; }))
            continue;
        if (spectrum_[k] > best) {
            best = spectrum_[k];
            at = k;
        }
    }
    found_ = 0.0;
    if (at > lo && at < hi && best > kCarrierShare * total && best < kFaxToneShare * total) {
        // The median of the neighbours within about 60 Hz, the line's own bins left out.
        const int reach = static_cast<int>(60.0 / binHz);
        std::vector<double> around;
        for (int k = std::max(0, at - reach); k <= std::min(kSize / 2 - 1, at + reach); ++k)
            if (std::abs(k - at) > 3)
                around.push_back(spectrum_[k]);
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        if (!around.empty() && best > kCarrierPeak * around[around.size() / 2]) {
            // Between bins by the parabola through the peak's neighbours.
            const double l = std::log(spectrum_[at - 1] + 1e-300), c = std::log(best),
                         r = std::log(spectrum_[at + 1] + 1e-300);
            const double d = l - 2.0 * c + r < 0.0 ? 0.5 * (l - r) / (l - 2.0 * c + r) : 0.0;
            found_ = (at + std::clamp(d, -0.5, 0.5)) * binHz;
        }
    }
    std::fill(std::begin(spectrum_), std::end(spectrum_), 0.0);
    blocks_ = 0;
    return true;
}

void Baseband::clear()
{
    for (Section& s : sections_)
        s.z1 = s.z2 = Pair{0.0, 0.0};
    oscRe_ = 1.0;
    oscIm_ = 0.0;
    lastRe_ = lastIm_ = 0.0;
    sinceNormal_ = 0;
}

void Baseband::renormalise()
{
    const double m = std::sqrt(oscRe_ * oscRe_ + oscIm_ * oscIm_);
    if (m > 0.0) {
        oscRe_ /= m;
        oscIm_ /= m;
    }
    sinceNormal_ = 0;
}

double Baseband::hz(const Complex& sum) const
{
    return centre_ + FastAtan2(sum.im, sum.re) * rate_ / kTwoPi;
}

void ToneMeter::configure(double rate, int blockSamples, int windowSamples)
{
    blockSamples_ = std::max(1, blockSamples);
    windowBlocks_ = std::max(16, windowSamples / blockSamples_);
    const double blockRate = rate / blockSamples_;
    static constexpr double kHz[kTones] = {300.0, 450.0, 675.0};
    for (int k = 0; k < kTones; ++k)
        coeff_[k] = 2.0 * std::cos(kTwoPi * kHz[k] / blockRate);
    hzPerRadian_ = rate / kTwoPi;
    clear();
}

void ToneMeter::clear()
{
    for (int k = 0; k < kTones; ++k)
        s1_[k] = s2_[k] = share_[k] = 0.0;
    sum_ = sumSq_ = meanHz_ = 0.0;
    block_ = {};
    inBlock_ = inWindow_ = 0;
}

bool ToneMeter::closeBlock()
{
    // The block's mean phase advance, in Hz off the centre.
    const double d = FastAtan2(block_.im, block_.re) * hzPerRadian_;
    block_ = {};
    inBlock_ = 0;
    for (int k = 0; k < kTones; ++k) {
        const double s = d + coeff_[k] * s1_[k] - s2_[k];
        s2_[k] = s1_[k];
        s1_[k] = s;
    }
    sum_ += d;
    sumSq_ += d * d;
    if (++inWindow_ < windowBlocks_)
        return false;

    // A sine of amplitude a over n blocks: power (n a / 2)^2, variation n a^2 / 2.
    const double n = inWindow_;
    const double variation = sumSq_ - sum_ * sum_ / n;
    for (int k = 0; k < kTones; ++k) {
        const double power = s1_[k] * s1_[k] + s2_[k] * s2_[k] - coeff_[k] * s1_[k] * s2_[k];
        // A tone swings the frequency by hundreds of Hz; a steady tone's
        // small wobble is no tone at all.
        share_[k] = variation > n * kMinSwingHz * kMinSwingHz ? std::min(1.0, 2.0 * power / (n * variation)) : 0.0;
        s1_[k] = s2_[k] = 0.0;
    }
    meanHz_ = sum_ / n;
    sum_ = sumSq_ = 0.0;
    inWindow_ = 0;
    return true;
}

} // namespace robust
