// The mouse tools of picture windows: crop (command 277), skew line (297)
// and alignment (284). Each is switched on by its command and off by the same
// command, by Escape or when it has done its work; at most one is on.
// Feedback figures are drawn so that drawing one twice removes it.
#pragma once

#include "platform/types.h"
#include "records/windata.h"

// Commands 277, 297 and 284.
void ToggleCrop(WINDATA* pvw);
void ToggleSkew(WINDATA* pvw);
void ToggleAlign(WINDATA* pvw);

// WM_MOUSEMOVE and WM_BUTTON1DOWN (position: two signed 16-bit coordinates in
// mp1) and the crop tool's automatic scrolling (WM_CROP_SCROLL).
platform::MResult OnMouseMove(WINDATA* pvw, platform::MParam mp1);
platform::MResult OnButton1Down(WINDATA* pvw, platform::MParam mp1);
