// The robust front end (see reception/frontend.h): the per-sample loop and
// pixel step that stand in for the half-cycle ones when it is chosen. It
// drives the same state word, line output and messages as the plain one.
#pragma once

#include <cstddef>

#include "platform/messaging.h"
#include "records/windata.h"

void RobustDemodulate(const double* samples, std::size_t n, WINDATA* pvw, platform::Poster& post);

// Fresh filters, tone windows and grey calibration for a new picture; run
// by the reset of the reception record.
void ResetRobustFrontEnd(const WINDATA* pvw);
