#include "records/demodstate.h"

#include <iterator>

const char* DemodStateName(std::int32_t state)
{
    static const char* const names[] = {
        "idle",
        "start-tone search, entry",
        "start-tone search",
        "phasing: wait for white",
        "phasing: white segment",
        "phasing: black segment",
        "phasing: wait for line start",
        "picture, entry",
        "picture with stop-tone watch",
        "picture",
        "start tone heard",
    };
    if (state < 0 || state >= static_cast<std::int32_t>(std::size(names)))
        return "unknown";
    return names[state];
}
