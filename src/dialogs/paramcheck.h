// What the Set Parameters dialog computes and checks, without widgets: the
// grey choices a display can show, dots per line from an IOC, and the
// checks of its fields against the table of setting limits.
#pragma once

#include <cstdint>
#include <string>

#include "records/limits.h"

struct GreyChoice {
    const char* text;
    std::uint16_t usColour;
};

inline constexpr GreyChoice kGreyChoices[] = {
    {"black & white", 2},   {"16 greyscale", 16},   {"64 greyscale", 64},
    {"128 greyscale", 128}, {"236 greyscale", 236}, {"256 greyscale", 256},
};

// The number of leading grey choices offered: all six when the display shows
// more than 256 colours, or exactly 256 with a palette manager; else two.
int OfferedGreyChoices(long lColours, bool fPalMan);

// Dots per line for an IOC on a display whose vertical and horizontal
// resolutions (pels per metre) are given: IOC x ratio x 3.14, truncated.
unsigned long IocDots(unsigned ioc, double vertical, double horizontal);

// The display's vertical over its horizontal resolution, from its size in
// dots and in millimetres. A display that reports no size (0 mm: Xvfb, some
// remote desktops), or one whose whole millimetres cannot tell its dots from
// square ones, has square dots: 1.
double DisplayRatio(int widthDots, int heightDots, double widthMm, double heightMm);

// Reads a field's text as an unsigned number: digits only, blanks around
// allowed. False for empty or other text and for numbers past 32 bits.
bool ReadUnsigned(const std::string& text, unsigned long& value);

// Checks a field against its limit. Empty when accepted (value set), else
// the message naming the field by its label and what it accepts.
std::string CheckField(const char* label, const std::string& text, const SettingLimit& limit, unsigned& value);

// The IOC box: empty (blank) or a whole number up to 65535; else the message.
std::string CheckIoc(const std::string& text);

// A picture line must fit the 16-bit sample counters: empty when the rate
// and line rate give at most 65535 samples per line, else the message.
std::string CheckLineLength(unsigned samprate, unsigned linesmin);
