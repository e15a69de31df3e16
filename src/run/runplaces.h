// The places a run may be given on the command line: the settings file
// (--config) and the folder for received pictures (--output-dir), for a
// program run as a service from a fixed directory.
#pragma once

#include <string>

#include "run/options.h"

// Puts --config into profile and --output-dir into the session, as absolute
// paths, making missing folders. False with error set when one cannot be
// used.
bool ApplyRunPlaces(const Options& options, std::string& profile, std::string& error);
