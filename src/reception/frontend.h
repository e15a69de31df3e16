// The receiver's front end: how samples become pixels. `plain` is the
// half-cycle demodulator with its period-counting tone detector, exact on
// clean signals; `robust` (the default) adds a band-pass discriminator,
// tone-energy detection with confirmation, phasing by correlation over
// several lines and grey levels calibrated on the phasing lines. The choice
// sits where samples enter reception and takes effect at once.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/savdata.h"

enum class FrontEnd { kRobust, kPlain };

FrontEnd CurrentFrontEnd();
void SetFrontEnd(FrontEnd frontEnd);

// "robust" or "plain".
const char* FrontEndName(FrontEnd frontEnd);
// False for anything but "robust" or "plain" (case as written).
bool ParseFrontEnd(std::string_view text, FrontEnd& frontEnd);

// Automatic slant: the sender's clock error measured on the phasing lines
// and applied to the picture's lines (robust front end). On by default.
bool AutomaticSlant();
void SetAutomaticSlant(bool on);
// Drops the slant kept from earlier pictures.
void ForgetSlant();
// The slant kept for the next picture, dots per 100 lines (a station's own,
// remembered from its last picture); NaN when none is kept.
void SetSlant(double dotsPer100Lines);
double KeptSlant();

// Dots per line for the picture after the start tone just heard. The robust
// front end tells IOC 288 (675 Hz) from IOC 576 (300 Hz): a setting for the
// other index gets half or twice its dots, so dots stay square; the setting
// itself stays. Otherwise, and with the plain front end, the setting's.
std::uint16_t PictureLinepels(const SAVDATA& s);
