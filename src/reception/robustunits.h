// Units and fixed figures of the robust front end, in one place.
#pragma once

namespace robust {

// Tuning, spectrum bins and the stored black and white tones count in 20 Hz.
constexpr double kUnitHz = 20.0;
// Black and white lie this far below and above the centre, in Hz.
constexpr double kDeviationHz = 400.0;
// Dots of a phasing line's end kept to measure the next line's edge.
constexpr int kTailDots = 8;

} // namespace robust
