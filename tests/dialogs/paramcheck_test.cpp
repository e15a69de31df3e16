// Field checks of Set Parameters: the messages name the field and what it
// accepts; a line longer than the 16-bit counters is refused.
#include <gtest/gtest.h>

#include "dialogs/paramcheck.h"

namespace {

TEST(ParamCheck, FieldMessagesNameFieldAndRange)
{
    struct Case {
        const char* text;
        const SettingLimit& limit;
        const char* message; // empty: accepted
    };
    const Case cases[] = {
        {" 120 ", kLinesPerMinute, ""},
        {"0", kLinesPerMinute, "Lines per minute: 0 cannot be used. Enter a whole number from 15 to 480."},
        {"", kLinesPerMinute, "Lines per minute is empty. Enter a whole number from 15 to 480."},
        {"12a", kLinesPerMinute,
         "Lines per minute: \"12a\" is not a whole number. Enter a whole number from 15 to 480."},
        {"481", kLinesPerMinute, "Lines per minute: 481 cannot be used. Enter a whole number from 15 to 480."},
        {"-5", kDotsPerLine, "Lines per minute: \"-5\" is not a whole number. Enter a whole number from 100 to 4096."},
        {"65536", kDotsPerLine, "Lines per minute: 65536 cannot be used. Enter a whole number from 100 to 4096."},
        {"99999999999", kDotsPerLine,
         "Lines per minute: \"99999999999\" is not a whole number. Enter a whole number from 100 to 4096."},
    };
    for (const Case& c : cases) {
        unsigned value = 7;
        EXPECT_EQ(CheckField("Lines per minute", c.text, c.limit, value), c.message) << c.text;
        if (c.message[0] == '\0')
            EXPECT_EQ(value, 120u);
        else
            EXPECT_EQ(value, 7u) << "nothing stored for " << c.text;
    }
}

TEST(ParamCheck, LineMustFitSixteenBits)
{
    EXPECT_EQ(CheckLineLength(44100, 60), "");
    EXPECT_EQ(CheckLineLength(65535, 60), "");
    const std::string refused = CheckLineLength(44100, 40);
    EXPECT_NE(refused.find("66150 samples"), std::string::npos) << refused;
    EXPECT_NE(refused.find("65535"), std::string::npos) << refused;
    EXPECT_NE(CheckLineLength(11025, 0), "");
}

TEST(ParamCheck, IocAndGreyChoices)
{
    EXPECT_EQ(IocDots(576, 3780, 3780), 1808u);
    EXPECT_EQ(IocDots(288, 3780, 3780), 904u);
    EXPECT_EQ(IocDots(576, 1890, 3780), 904u);
    // 3.14, not pi: 1000 x pi would give 3141.
    EXPECT_EQ(IocDots(1000, 1, 1), 3140u);
    // No size reported, or sizes in whole millimetres that cannot tell the
    // dots from square ones (Xvfb: 1280 x 900 dots, 325 x 229 mm): square.
    struct Display {
        int w, h;
        double mmW, mmH;
        unsigned dots; // for IOC 576
    } const displays[] = {
        {1280, 900, 0, 0, 1808},
        {1280, 900, 325, 229, 1808},
        {1920, 1080, 509, 286, 1808},
        {1000, 1000, 500, 1000, 904},
    };
    for (const Display& d : displays)
        EXPECT_EQ(IocDots(576, DisplayRatio(d.w, d.h, d.mmW, d.mmH), 1.0), d.dots)
            << d.w << "x" << d.h << " dots, " << d.mmW << "x" << d.mmH << " mm";
    EXPECT_EQ(OfferedGreyChoices(256, false), 2);
    EXPECT_EQ(OfferedGreyChoices(256, true), 6);
    EXPECT_EQ(OfferedGreyChoices(257, false), 6);
    EXPECT_EQ(OfferedGreyChoices(16, true), 2);
}

} // namespace
