// When the followed stations broadcast: the slot in progress, the next one,
// and what a receiver does as the clock goes by (tune a minute before a slot,
// receive during it).
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "station/stationfile.h"

namespace station {

// One slot on one day.
struct SlotTime {
    int station = -1; // index in the list
    int slot = -1;    // index in the station's slots
    std::time_t start = 0;
    std::time_t end = 0;

    bool operator==(const SlotTime&) const = default;
};

// Which stations the schedule follows: one flag per station, an empty vector follows all.
using Followed = std::vector<bool>;

// The slot of a followed station going on at `now` (the one started last when
// two overlap), if any.
std::optional<SlotTime> SlotAt(const StationList& list, const Followed& followed, std::time_t now);
// The first slot of a followed station that starts after `now` (within two days).
std::optional<SlotTime> NextSlot(const StationList& list, const Followed& followed, std::time_t now);

// "Next: 18:00 Surface analysis, 7880 kHz, in 12 min" (DWD Pinneberg).
std::string NextText(const StationList& list, const SlotTime& next, std::time_t now);

// How early the receiver is set to a slot's station.
constexpr std::time_t kTuneAhead = 60;

// What a receiver does as the schedule's clock advances.
struct Action {
    enum Kind { kTune, kBegin, kEnd } kind;
    SlotTime slot;
};

// Turns the passing of time into actions: tune a minute before a slot (or,
// while another station's slot is still going on, as soon as it ends),
// begin and end each slot. Steps of any size are taken: a slot the clock
// jumped over entirely gives nothing.
class Planner {
public:
    std::vector<Action> advance(const StationList& list, const Followed& followed, std::time_t now);
    const std::optional<SlotTime>& current() const { return current_; }

private:
    std::optional<SlotTime> current_;
    std::optional<SlotTime> tuned_; // the slot the receiver was last set for
};

} // namespace station
