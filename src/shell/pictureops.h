// The picture transforms as a window carries them out: on the window
// thread, kept apart from the demodulator while it draws into the main
// window's picture, with the wait pointer and a repaint.
#pragma once

#include "platform/types.h"
#include "records/windata.h"

// WM_REALIGN_ROWS: ReallignTop.
void OnRealignRows(WINDATA* pvw, platform::MParam mp1, platform::MParam mp2);
// WM_SKEW_PICTURE: SkewPicture.
void OnSkewPicture(WINDATA* pvw, platform::MParam mp1, platform::MParam mp2);
// Negative (271): NegatePicture.
void OnNegative(WINDATA* pvw);
// CMD_ROTATE90_DONE: the turned picture with its new scroll ranges.
void OnRotate90Done(WINDATA* pvw);
