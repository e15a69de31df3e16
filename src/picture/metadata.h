// The description kept beside a saved picture, in a file of the same name
// ending in ".json": when the picture began, how it was sent, and what the
// receiver measured of its quality. A gallery or a rule that rejects poor
// charts reads it; it is written whole or not at all, like the picture.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct PictureMetadata {
    std::string picture;         // the picture's file name
    std::time_t start = 0;       // when the picture began, seconds since the epoch
    unsigned linesPerMinute = 0; // line rate received
    std::string lineRate;        // "detected" from the phasing or "set"; empty when not known
    unsigned ioc = 0;            // index of cooperation, 0: not known
    unsigned dotsPerLine = 0;
    unsigned greyLevels = 0;
    unsigned rows = 0;
    unsigned sampleRate = 0;              // samples per second of the audio it came from
    std::string frontEnd;                 // the demodulator's front end, empty when not known
    std::optional<bool> phasing;          // phasing found (true) or the start forced (false)
    std::optional<double> snrDb;          // estimated signal-to-noise ratio
    std::optional<double> slant;          // dots per 100 lines corrected while receiving
    std::optional<double> slantResidual;  // dots per 100 lines still seen at the end
    std::optional<double> bandwidthHz;    // width of the band demodulated about the centre
    std::optional<unsigned> rowsRepaired; // rows with pixels estimated through fades
    std::optional<double> carrierHz;      // a steady carrier found and notched
    // Tone frequencies measured, in Hz, by name ("start", "black", "white", ...).
    std::vector<std::pair<std::string, double>> tones;
    // The station it came from, where a station file was followed: empty and
    // 0 when not known. The title and slot are those of the schedule's slot
    // the picture began in.
    std::string station;
    std::string callSign;
    std::optional<double> frequencyKhz; // the carrier tuned
    std::string title;
    std::time_t slot = 0; // when the slot began
    // The SNR along the picture, dB, a figure for each snrRowsEvery rows.
    unsigned snrRowsEvery = 0;
    std::vector<double> snrRowsDb;
    // Further keys with their JSON text, written last in this order.
    std::vector<std::pair<std::string, std::string>> extra;
};

// The JSON text of m: one object, keys in a fixed order, figures that are
// not known left out.
std::string MetadataJson(const PictureMetadata& m);

// "DIR/NAME.BMP" -> "DIR/NAME.json".
std::string MetadataPathFor(const std::string& picturePath);

// Writes the JSON beside picturePath through a temporary file renamed into
// place; returns 0 or an errno.
int WriteMetadata(const std::string& picturePath, const PictureMetadata& m);
