#include "station/schedule.h"

#include <cmath>

namespace station {

namespace {

constexpr std::time_t kDay = 24 * 60 * 60;

bool Follows(const Followed& followed, std::size_t i)
{
    return i >= followed.size() || followed[i];
}

// Every slot of the followed stations on the days around `now`, passed in
// order of the day they fall on.
template <class F> void EachSlot(const StationList& list, const Followed& followed, std::time_t now, F&& visit)
{
    const std::time_t midnight = now - ((now % kDay) + kDay) % kDay;
    for (std::time_t day = midnight - kDay; day <= midnight + kDay; day += kDay)
        for (std::size_t i = 0; i < list.stations.size(); ++i) {
            if (!Follows(followed, i))
                continue;
            const Station& s = list.stations[i];
            for (std::size_t j = 0; j < s.schedule.size(); ++j) {
                const std::time_t start = day + s.schedule[j].minuteOfDay * 60;
                visit(SlotTime{static_cast<int>(i), static_cast<int>(j), start,
                               start + s.schedule[j].lengthMinutes * 60});
            }
        }
}

} // namespace

std::optional<SlotTime> SlotAt(const StationList& list, const Followed& followed, std::time_t now)
{
    std::optional<SlotTime> found;
    EachSlot(list, followed, now, [&](const SlotTime& t) {
        if (t.start <= now && now < t.end && (!found || t.start > found->start))
            found = t;
    });
    return found;
}

std::optional<SlotTime> NextSlot(const StationList& list, const Followed& followed, std::time_t now)
{
    std::optional<SlotTime> found;
    EachSlot(list, followed, now, [&](const SlotTime& t) {
        if (t.start > now && (!found || t.start < found->start))
            found = t;
    });
    return found;
}

std::string NextText(const StationList& list, const SlotTime& next, std::time_t now)
{
    const Station& s = list.stations[static_cast<std::size_t>(next.station)];
    const Slot& slot = s.schedule[static_cast<std::size_t>(next.slot)];
    const long minutes = static_cast<long>(std::ceil(static_cast<double>(next.start - now) / 60.0));
    std::string text = "Next: " + TimeOfDayText(slot.minuteOfDay) + " " + slot.title;
    if (s.carrierKhz() > 0)
        text += ", " + KhzText(s.carrierKhz()) + " kHz";
    if (minutes < 60)
        text += ", in " + std::to_string(minutes) + " min";
    else
        text += ", in " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
    return text + " (" + s.name + ")";
}

std::vector<Action> Planner::advance(const StationList& list, const Followed& followed, std::time_t now)
{
    std::vector<Action> actions;
    const std::optional<SlotTime> at = SlotAt(list, followed, now);
    if (current_ && at != current_) {
        actions.push_back({Action::kEnd, *current_});
        current_.reset();
    }
    if (at && !current_) {
        if (tuned_ != at)
            actions.push_back({Action::kTune, *at});
        tuned_ = at;
        actions.push_back({Action::kBegin, *at});
        current_ = at;
    }
    // A minute ahead, unless that would cut another station's slot short.
    const std::optional<SlotTime> next = NextSlot(list, followed, now);
    if (next && tuned_ != next && now >= next->start - kTuneAhead) {
        const bool busy = current_ && current_->station != next->station;
        if (!busy) {
            actions.push_back({Action::kTune, *next});
            tuned_ = next;
        }
    }
    return actions;
}

} // namespace station
