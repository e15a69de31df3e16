// The front-end choice: [Receiver] in korvanel.ini, the --front-end run
// option over it, and what is written back.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "reception/frontend.h"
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
