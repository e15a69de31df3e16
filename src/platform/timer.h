// Window timers: a running timer posts to its window, every period, the
// message whose number is the timer's id. Starting a running timer restarts
// it; a window's timers end with the window.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

void startTimer(Hwnd hwnd, std::uint32_t id, int periodMs);
void stopTimer(Hwnd hwnd, std::uint32_t id);
bool isTimerRunning(Hwnd hwnd, std::uint32_t id);

} // namespace platform
