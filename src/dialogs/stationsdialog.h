// Options > Stations: the stations of the station file with their
// frequencies, settings, what their last pictures taught and their slots;
// a tick beside each station says whether its slots are followed.
#pragma once

#include "records/windata.h"
#include "run/stationrun.h"

class QDialog;

// The dialog, not yet shown, owned by the window; `followed` is updated
// when it is accepted.
QDialog* MakeStationsDialog(const WINDATA* pvw, const StationView& view, station::Followed& followed);

// Shows it modally; true when OK changed which stations are followed.
bool RunStationsDialog(const WINDATA* pvw, const StationView& view, station::Followed& followed);
