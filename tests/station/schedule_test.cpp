#include "station/schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace station;

namespace {

constexpr std::time_t kMidnight = 1797379200; // 2026-12-16T00:00:00Z

std::time_t At(int h, int m, int s = 0)
{
    return kMidnight + h * 3600 + m * 60 + s;
}

StationList TwoStations()
{
    return ParseStations("[A]\nfrequency = 7880\nschedule = 18:00 10 Surface analysis\n"
                         "schedule = 23:55 10 Late chart\n"
                         "[B]\nfrequency = 8000\nschedule = 18:10 5 Wave heights\nschedule = 18:20 5 Ice\n",
                         "st");
}

std::string Show(const std::vector<Action>& actions)
{
    std::string out;
    for (const Action& a : actions)
        out += std::string(a.kind == Action::kTune    ? "tune "
                           : a.kind == Action::kBegin ? "begin "
                                                      : "end ") +
               std::to_string(a.slot.station) + "." + std::to_string(a.slot.slot) + " ";
    return out;
}

TEST(Schedule, SlotInProgressAndNextAcrossMidnight)
{
    const StationList list = TwoStations();
    const auto now = SlotAt(list, {}, At(18, 5));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->station, 0);
    EXPECT_EQ(now->start, At(18, 0));
    EXPECT_EQ(now->end, At(18, 10));
    EXPECT_FALSE(SlotAt(list, {}, At(18, 15)));
    // The late chart runs into the next day.
    const auto late = SlotAt(list, {}, At(24, 2));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->slot, 1);
    // After the last slot of the day comes the first of the next.
    const auto next = NextSlot(list, {}, At(24, 2));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->start, At(42, 0));
    // A station not followed has no slots.
    EXPECT_EQ(NextSlot(list, {true, false}, At(18, 5))->start, At(23, 55));
    EXPECT_EQ(NextText(list, *NextSlot(list, {}, At(17, 48)), At(17, 48)),
              "Next: 18:00 Surface analysis, 7880 kHz, in 12 min (A)");
    EXPECT_EQ(NextText(list, *NextSlot(list, {}, At(16, 0, 30)), At(16, 0, 30)),
              "Next: 18:00 Surface analysis, 7880 kHz, in 2 h 0 min (A)");
}

// The clock moved in steps of the size given; what the planner did at each.
struct Step {
    std::time_t now;
    const char* actions;
};

TEST(Schedule, PlannerTunesAMinuteAheadBeginsAndEnds)
{
    const StationList list = TwoStations();
    const Step steps[] = {
        {At(17, 58), ""},
        {At(17, 59), "tune 0.0 "},
        {At(17, 59, 30), ""},
        {At(18, 0), "begin 0.0 "},
        // B's slot follows A's at once: no tuning while A is still sending.
        {At(18, 9), ""},
        {At(18, 10), "end 0.0 tune 1.0 begin 1.0 "},
        {At(18, 15), "end 1.0 "},
        // A jump over B's next slot entirely gives nothing for it.
        {At(18, 30), ""},
        {At(23, 54), "tune 0.1 "},
        {At(23, 55), "begin 0.1 "},
    };
    Planner planner;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now - kMidnight);
        EXPECT_EQ(Show(planner.advance(list, {}, s.now)), s.actions);
    }
    EXPECT_TRUE(planner.current());
}

TEST(Schedule, PlannerStartingInsideASlotTunesAndBegins)
{
    const StationList list = TwoStations();
    Planner planner;
    EXPECT_EQ(Show(planner.advance(list, {}, At(18, 12))), "tune 1.0 begin 1.0 ");
    // Followed no more: the slot ends.
    EXPECT_EQ(Show(planner.advance(list, {true, false}, At(18, 13))), "end 1.0 ");
}

} // namespace
