// How received pictures are filed, kept in korvanel.ini, section [Receiver]:
// SaveFormat (bmp or png) and RejectBelow (a score 0 to 100 under which a
// picture goes to rejected/; empty: none). --save-format and --reject-below
// choose for one run; the stored choices are what is written back.
#pragma once

#include <optional>
#include <string>

#include "catalogue/filing.h"
#include "platform/profile.h"

// Takes the stored choices into effect; a value not understood is reported
// on standard error and the default kept.
void LoadFilingSettings(const platform::Profile& profile);
void StoreFilingSettings(platform::Profile& profile);

// This run's choices over the stored ones (empty, nullopt: the stored).
void OverrideFiling(const std::string& saveFormat, std::optional<int> rejectBelow);

catalogue::FilingSettings CurrentFilingSettings();
