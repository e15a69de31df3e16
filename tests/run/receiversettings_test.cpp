// The front-end choice: [Receiver] in korvanel.ini, the --front-end run
// option over it, and what is written back.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "reception/frontend.h"
#include "picture/saveformat.h"
#include "run/filingsettings.h"
#include "run/options.h"
#include "run/receiversettings.h"

namespace {

struct ReceiverSettings : ::testing::Test {
    void TearDown() override
    {
        SetFrontEnd(FrontEnd::kRobust);
        SetAutomaticSlant(true);
    }
    static platform::Profile With(const char* frontEnd, const char* slant)
    {
        platform::Profile p;
        if (frontEnd != nullptr)
            p.setText("Receiver", "FrontEnd", frontEnd);
        if (slant != nullptr)
            p.setText("Receiver", "AutomaticSlant", slant);
        return p;
    }
};

TEST_F(ReceiverSettings, StoredValuesTakeEffectAndBadOnesKeepTheDefaults)
{
    const struct {
        const char *frontEnd, *slant;
        FrontEnd expected;
        bool expectedSlant;
    } cases[] = {
        {nullptr, nullptr, FrontEnd::kRobust, true}, {"plain", "0", FrontEnd::kPlain, false},
        {"robust", "1", FrontEnd::kRobust, true},    {"Plain ", "yes", FrontEnd::kRobust, true},
        {"", "", FrontEnd::kRobust, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.frontEnd ? c.frontEnd : "(none)") << " / "
                                        << (c.slant ? c.slant : "(none)"));
        SetFrontEnd(c.expected == FrontEnd::kRobust ? FrontEnd::kPlain : FrontEnd::kRobust);
        LoadReceiverSettings(With(c.frontEnd, c.slant));
        EXPECT_EQ(CurrentFrontEnd(), c.expected);
        EXPECT_EQ(AutomaticSlant(), c.expectedSlant);
    }
}

TEST_F(ReceiverSettings, RunOptionOverridesForOneRunOnly)
{
    LoadReceiverSettings(With("plain", "1"));
    OverrideFrontEnd("robust");
    EXPECT_EQ(CurrentFrontEnd(), FrontEnd::kRobust);
    platform::Profile written;
    StoreReceiverSettings(written);
    EXPECT_EQ(written.text("Receiver", "FrontEnd"), "plain");
    EXPECT_EQ(written.text("Receiver", "AutomaticSlant"), "1");
    OverrideFrontEnd(""); // no option: the stored choice stays
    EXPECT_EQ(CurrentFrontEnd(), FrontEnd::kRobust);
}

TEST_F(ReceiverSettings, FilingIsStoredAndChosenForOneRun)
{
    const struct {
        const char *format, *rejectBelow;
        SaveFormat expected;
        std::optional<int> expectedLimit;
    } cases[] = {
        {nullptr, nullptr, SaveFormat::kBmp, std::nullopt},
        {"png", "40", SaveFormat::kPng, 40},
        {"PNG", "0", SaveFormat::kPng, 0},
        {"gif", "101", SaveFormat::kBmp, std::nullopt},
        {"bmp", "", SaveFormat::kBmp, std::nullopt},
        {"", "half", SaveFormat::kBmp, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.format ? c.format : "(none)") << " / "
                                        << (c.rejectBelow ? c.rejectBelow : "(none)"));
        platform::Profile p;
        if (c.format)
            p.setText("Receiver", "SaveFormat", c.format);
        if (c.rejectBelow)
            p.setText("Receiver", "RejectBelow", c.rejectBelow);
        LoadReceiverSettings(p);
        EXPECT_EQ(ReceivedSaveFormat(), c.expected);
        EXPECT_EQ(CurrentFilingSettings().rejectBelow, c.expectedLimit);
    }
    platform::Profile stored;
    stored.setText("Receiver", "RejectBelow", "30");
    LoadReceiverSettings(stored);
    OverrideFiling("png", 55);
    EXPECT_EQ(ReceivedSaveFormat(), SaveFormat::kPng);
    EXPECT_EQ(CurrentFilingSettings().rejectBelow, 55);
    platform::Profile written;
    StoreReceiverSettings(written);
    EXPECT_EQ(written.text("Receiver", "SaveFormat"), "bmp");
    EXPECT_EQ(written.text("Receiver", "RejectBelow"), "30");
    SetReceivedSaveFormat(SaveFormat::kBmp);
}

TEST(FrontEndOption, TakesRobustOrPlainOnly)
{
    const struct {
        std::vector<std::string> args;
        bool ok;
        const char* frontEnd;
    } cases[] = {
        {{"--front-end", "plain"}, true, "plain"},
        {{"--front-end", "robust", "--auto"}, true, "robust"},
        {{"--front-end", "fast"}, false, ""},
        {{"--front-end"}, false, ""},
    };
    for (const auto& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(ParseOptions(c.args, o, error), c.ok) << error;
        if (c.ok)
            EXPECT_EQ(o.frontEnd, c.frontEnd);
        else
            EXPECT_FALSE(error.empty());
    }
}

} // namespace
