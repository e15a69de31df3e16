// Reading a noise-free modulator signal back: the frequency of a sample from
// its two neighbours, and the frequency of a stretch from its zero crossings.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace probe {

// For a pure tone, x[n-1] + x[n+1] = 2 cos(w) x[n]: exact whenever the two
// phase steps around n are equal. NAN near zero crossings, where it is not
// precise, and where the result is no frequency at all.
inline double FreqAt(const std::vector<float>& s, std::size_t n, int rate)
{
    if (n == 0 || n + 1 >= s.size() || std::fabs(s[n]) < 0.2f)
        return NAN;
    double c = (static_cast<double>(s[n - 1]) + s[n + 1]) / (2.0 * s[n]);
    if (c < -1 || c > 1)
        return NAN;
    return std::acos(c) * rate / 6.283185307179586;
}

// FreqAt of the first sample from n on where it is known (a few samples on at most).
inline double FreqNear(const std::vector<float>& s, std::size_t n, int rate)
{
    for (std::size_t i = n; i < n + 16; ++i)
        if (double f = FreqAt(s, i, rate); !std::isnan(f))
            return f;
    return NAN;
}

// 'b' black (1500 Hz), 'w' white (2300 Hz), '?' anything else or unknown.
inline char Tone(double f)
{
    if (std::fabs(f - 1500) < 0.05)
        return 'b';
    if (std::fabs(f - 2300) < 0.05)
        return 'w';
    return '?';
}
inline char ToneAt(const std::vector<float>& s, std::size_t n, int rate)
{
    return Tone(FreqAt(s, n, rate));
}

// Mean frequency over [from, to) from its sign changes.
inline double ZeroCrossingHz(const std::vector<float>& s, std::size_t from, std::size_t to, int rate)
{
    std::size_t first = 0, last = 0, count = 0;
    for (std::size_t n = from + 1; n < to; ++n)
        if ((s[n - 1] < 0) != (s[n] < 0)) {
            if (count == 0)
                first = n;
            last = n;
            ++count;
        }
    if (count < 2)
        return 0;
    return (count - 1) / 2.0 / (static_cast<double>(last - first) / rate);
}

} // namespace probe
