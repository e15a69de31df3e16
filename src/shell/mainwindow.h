// The picture window procedure, shared by the main window and viewing
// windows, and the record each of them carries.
#pragma once

#include "platform/types.h"
#include "records/windata.h"

using platform::Hwnd;
using platform::MParam;
using platform::MResult;

MResult MainWindowProc(Hwnd hwnd, std::uint32_t msg, MParam mp1, MParam mp2);

// The record of a picture window (window word 0).
WINDATA* WindowData(Hwnd hwnd);
