// Where the settings file lies and how it is read and written.
//
// The profile is read from the start directory's "korvanel.ini" when there
// is one it can read, and written there when the directory is writable;
// otherwise the user's configuration directory is used for writing (and for
// reading when its copy is the newer). A damaged settings entry is reported,
// the file is kept beside it as "korvanel.ini.bad", and the lines of the
// file that are not the program's own are written back untouched.
#pragma once

#include <string>

#include "platform/profile.h"
#include "records/savdata.h"

struct SettingsPlaces {
    std::string read;  // the file read at start
    std::string write; // the file written at the end
};

// startDir: the start directory; configDir: the user's configuration
// directory, used when startDir cannot be written.
SettingsPlaces ChooseSettingsPlaces(const std::string& startDir, const std::string& configDir);

struct SettingsLoad {
    bool defaults = false; // no usable record: the defaults were set (first run)
    std::string problem;   // what was wrong with the file, in the user's words; empty when nothing
};

// Reads the record from the profile at path into s.
SettingsLoad LoadSettingsFile(const std::string& path, SAVDATA& s);

// Writes the record into the profile places.write, keeping the other lines
// of that file (or, when it does not exist yet, of the file read); returns
// an error text, empty on success.
// `more` (if given) adds the other entries the program keeps in the file.
std::string WriteSettingsFile(const SettingsPlaces& places, const SAVDATA& s,
                              void (*more)(platform::Profile&) = nullptr);
