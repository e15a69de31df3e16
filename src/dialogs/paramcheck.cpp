#include "dialogs/paramcheck.h"

#include <cctype>
#include <cmath>
#include <vector>

int OfferedGreyChoices(long lColours, bool fPalMan)
{
    return lColours > 256 || (lColours == 256 && fPalMan) ? 6 : 2;
}

unsigned long IocDots(unsigned ioc, double vertical, double horizontal)
{
    const double ratio = horizontal > 0 ? vertical / horizontal : 1.0;
    // Evaluated in this order: IOC x ratio x 3.14 (not pi).
    const double dots = static_cast<double>(ioc) * ratio * 3.14;
    return dots > 0 ? static_cast<unsigned long>(dots) : 0ul;
}

double DisplayRatio(int widthDots, int heightDots, double widthMm, double heightMm)
{
    if (widthDots <= 0 || heightDots <= 0 || widthMm <= 0 || heightMm <= 0)
        return 1.0;
    const double ratio = (heightDots / heightMm) / (widthDots / widthMm);
    // Each size may be half a millimetre off.
    const double slack = 0.5 / widthMm + 0.5 / heightMm;
    return std::abs(ratio - 1.0) <= slack ? 1.0 : ratio;
}

bool ReadUnsigned(const std::string& text, unsigned long& value)
{
    std::size_t i = 0, end = text.size();
    while (i < end && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (i == end || end - i > 10)
        return false;
    unsigned long long v = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (v > 0xFFFFFFFFull)
        return false;
    value = static_cast<unsigned long>(v);
    return true;
}

namespace {

std::string Accepted(const SettingLimit& limit)
{
    if (limit.choices.size() == 0)
        return "a whole number from " + std::to_string(limit.lo) + " to " + std::to_string(limit.hi);
    const std::vector<unsigned> choices(limit.choices);
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0)
            list += i + 1 == choices.size() ? " or " : ", ";
        list += std::to_string(choices[i]);
    }
    return limit.choices.size() == 1 ? list : "one of " + list;
}

} // namespace

std::string CheckField(const char* label, const std::string& text, const SettingLimit& limit, unsigned& value)
{
    unsigned long v = 0;
    std::string blank = text;
    blank.erase(0, blank.find_first_not_of(" \t"));
    if (blank.empty())
        return std::string(label) + " is empty. Enter " + Accepted(limit) + ".";
    if (!ReadUnsigned(text, v))
        return std::string(label) + ": \"" + blank + "\" is not a whole number. Enter " + Accepted(limit) + ".";
    if (v > 0xFFFFu || !limit.accepts(static_cast<unsigned>(v)))
        return std::string(label) + ": " + std::to_string(v) + " cannot be used. Enter " + Accepted(limit) + ".";
    value = static_cast<unsigned>(v);
    return {};
}

std::string CheckIoc(const std::string& text)
{
    if (text.find_first_not_of(" \t") == std::string::npos)
        return {}; // no IOC: the dots per line are given
    const std::string advice = " Enter 576 or 288, or leave it empty and give the dots per line.";
    unsigned long v = 0;
    if (!ReadUnsigned(text, v)) {
        std::string shown = text;
        shown.erase(0, shown.find_first_not_of(" \t"));
        return "Index Of Correlation: \"" + shown + "\" is not a whole number." + advice;
    }
    if (v > 0xFFFFu)
        return "Index Of Correlation: " + std::to_string(v) + " cannot be used." + advice;
    return {};
}

std::string CheckLineLength(unsigned samprate, unsigned linesmin)
{
    if (linesmin == 0)
        return "Lines per minute cannot be 0.";
    const unsigned long samples = static_cast<unsigned long>(samprate) * 60ul / linesmin;
    if (samples <= 0xFFFFul)
        return {};
    return "At " + std::to_string(samprate) + " samples per second and " + std::to_string(linesmin) +
           " lines per minute a line takes " + std::to_string(samples) +
           " samples; at most 65535 fit. Choose more lines per minute or fewer samples per second.";
}
