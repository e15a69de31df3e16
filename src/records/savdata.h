// The settings record: 88 bytes, stored byte for byte as the profile entry
// "KORVANEL"/"PARMS". Its layout is a file format; every offset is pinned.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "the stored record is little-endian");

struct PointL {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct SAVDATA {
    std::uint8_t bParm_Version; // 0x6E; anything else makes the record invalid
    std::uint8_t abPad1[3];
    std::uint32_t fFit_Init;    // scale to window was on
    std::uint32_t fInfo_Init;   // spectrum window was open
    std::uint32_t fMonitor;     // play the received audio
    std::uint32_t fCompress;    // save compressed bitmaps
    std::uint32_t fTrackCentre; // auto tune from sync pulses
    std::uint32_t fFastUpdate;  // repaint after every buffer
    std::uint16_t usIOC;        // 576, 288, or 0 for typed-in dots per line
    std::uint16_t usSampleBits; // 8 or 16
    std::uint16_t usLinepels;   // dots per line
    std::uint16_t usSamprate;   // 11025, 22050 or 44100
    std::uint16_t usHalfline;   // samples in half a line
    std::uint16_t usMaxlines;   // most lines in one picture
    std::uint16_t usLinesmin;   // lines per minute: 60, 90, 120
    std::uint16_t usDelay;      // slide-show delay, seconds
    std::int16_t sCentreFreq;   // centre frequency, 20 Hz units (95 = 1900 Hz)
    std::uint8_t abPad2[2];
    std::uint32_t ulConnectorType; // 8 microphone, 9 line in
    std::int32_t intTimeDif;       // seconds added to the clock for picture names
    std::uint32_t ulHourDif;
    std::uint32_t ulMinDif;
    std::uint8_t abReserved[8]; // kept as read
    std::uint16_t usColour;     // grey levels: 2, 16, 64, 128, 236, 256
    std::uint8_t abPad3[2];
    PointL ptlSkew;             // drift: x samples every y lines
    std::int16_t sAdjDirection; // -1, 0, +1
    std::uint8_t abPad4[2];
};

static_assert(sizeof(SAVDATA) == 88);
static_assert(offsetof(SAVDATA, bParm_Version) == 0);
static_assert(offsetof(SAVDATA, fFit_Init) == 4);
static_assert(offsetof(SAVDATA, fInfo_Init) == 8);
static_assert(offsetof(SAVDATA, fMonitor) == 12);
static_assert(offsetof(SAVDATA, fCompress) == 16);
static_assert(offsetof(SAVDATA, fTrackCentre) == 20);
static_assert(offsetof(SAVDATA, fFastUpdate) == 24);
static_assert(offsetof(SAVDATA, usIOC) == 28);
static_assert(offsetof(SAVDATA, usSampleBits) == 30);
static_assert(offsetof(SAVDATA, usLinepels) == 32);
static_assert(offsetof(SAVDATA, usSamprate) == 34);
static_assert(offsetof(SAVDATA, usHalfline) == 36);
static_assert(offsetof(SAVDATA, usMaxlines) == 38);
static_assert(offsetof(SAVDATA, usLinesmin) == 40);
static_assert(offsetof(SAVDATA, usDelay) == 42);
static_assert(offsetof(SAVDATA, sCentreFreq) == 44);
static_assert(offsetof(SAVDATA, ulConnectorType) == 48);
static_assert(offsetof(SAVDATA, intTimeDif) == 52);
static_assert(offsetof(SAVDATA, ulHourDif) == 56);
static_assert(offsetof(SAVDATA, ulMinDif) == 60);
static_assert(offsetof(SAVDATA, abReserved) == 64);
static_assert(offsetof(SAVDATA, usColour) == 72);
static_assert(offsetof(SAVDATA, ptlSkew) == 76);
static_assert(offsetof(SAVDATA, sAdjDirection) == 84);

constexpr std::uint8_t kParmVersion = 0x6E;

// Fills the record with the defaults; padding is left as it is.
void SetDefaultSettings(SAVDATA& s);

// Replaces fields the program cannot run with (outside the limits of
// records/limits.h: a zero line rate, an unknown sample rate, width or grey
// count, a picture too large for memory) by their defaults. Returns true when
// something was replaced; `report` (if given) then lists what, in the user's
// words: "Dots per line 65535 (100 to 4096 allowed)".
bool RepairSettings(SAVDATA& s, std::string* report = nullptr);

// Reads the record from raw profile bytes: true when the bytes are a valid
// record (at least 88 of them and the version byte), else the defaults are set.
bool LoadSettings(SAVDATA& s, const std::uint8_t* bytes, std::size_t length);

// Samples in half a line for the record's rate and line rate.
std::uint16_t HalfLineFor(const SAVDATA& s);
static_assert(std::is_trivially_copyable_v<SAVDATA>);
