// The receiver's settings kept beside the stored record in korvanel.ini,
// section [Receiver]: FrontEnd (robust or plain) and AutomaticSlant (1 or 0).
// A run option can choose the front end for one run; the stored choice is
// what is written back.
#pragma once

#include <string>

#include "platform/profile.h"

// Takes the stored choices into effect; a value that is not understood is
// reported on standard error and the default kept.
void LoadReceiverSettings(const platform::Profile& profile);
// The front end for this run only ("robust" or "plain"; empty: the stored).
void OverrideFrontEnd(const std::string& name);
void StoreReceiverSettings(platform::Profile& profile);
