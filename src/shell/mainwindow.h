// The picture window procedure (main window and viewing windows) and the
// handlers it calls, grouped by file: mainwindow.cpp (creation, close,
// private messages), commands.cpp (menu commands), display.cpp (painting,
// sizing, scrolling, keys).
#pragma once

#include "platform/types.h"
#include "records/windata.h"

using platform::Hwnd;
using platform::MParam;
using platform::MResult;

MResult MainWindowProc(Hwnd hwnd, std::uint32_t msg, MParam mp1, MParam mp2);

// The record of a picture window (window word 0).
WINDATA* WindowData(Hwnd hwnd);

// commands.cpp
MResult DoCommand(WINDATA* pvw, std::uint32_t cmd);
void NewPicture(WINDATA* pvw);
void SetBusy(WINDATA* pvw);
// The automatic Save of a picture just ended, unless it has no content
// (picture/content.h): that one is not saved, and the next picture may begin.
void SaveIfItHasContent(WINDATA* pvw);
void SetReady(WINDATA* pvw);
// The window's current pointer (pointerCurrent) becomes k and is shown.
void SetPointerKind(WINDATA* pvw, PointerKind k);
// Frame property of a viewing window whose close waits for its worker job.
inline constexpr const char* kClosePending = "closePending";
// Frame property of a window whose slide step waits for its worker job.
inline constexpr const char* kStepPending = "stepPending";

// display.cpp
void AdjScrollBar(WINDATA* pvw);
void ScrollBarAction(std::uint16_t usVCmd, std::int16_t sVSlider, std::uint16_t usHCmd, std::int16_t sHSlider,
                     WINDATA* pvw);
MResult OnPaint(WINDATA* pvw, MParam mp1);
MResult OnSize(WINDATA* pvw, std::uint16_t cx, std::uint16_t cy);
MResult OnScroll(WINDATA* pvw, std::uint32_t msg, MParam mp2);
MResult OnChar(WINDATA* pvw, MParam key, MParam character);
void InvalidateClient(WINDATA* pvw);

// The main window's sound-processing and worker threads (started at its creation).
