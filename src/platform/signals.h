// SIGINT, SIGTERM and SIGHUP turned into a call on the main thread, so that the
// program ends the orderly way. A main thread that has not taken the signal
// 10 seconds later is stuck: the program then says so and ends with status 1.
#pragma once

#include <functional>

namespace platform {

void onTerminationSignal(std::function<void()> handler);

} // namespace platform
