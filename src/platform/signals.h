// SIGINT, SIGTERM and SIGHUP turned into a call on the main thread, so that the
// program ends the orderly way.
#pragma once

#include <functional>

namespace platform {

void onTerminationSignal(std::function<void()> handler);

} // namespace platform
