// New (command 256): a fresh picture of the set geometry in a window.
#pragma once

#include "records/windata.h"

void NewPicture(WINDATA* pvw);
