// The receiving station of this run: the station file followed, the rig
// retuned a minute before each slot, each picture labelled with its station
// and slot, and what a station's pictures taught applied at its next slot.
// Without --stations and --station nothing here is active and the program
// receives as it always does.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "picture/metadata.h"
#include "platform/types.h"
#include "records/windata.h"
#include "station/memory.h"
#include "station/schedule.h"

struct StationRunOptions {
    std::string stationsFile;   // --stations
    std::string stationName;    // --station: this station, no schedule
    std::string rig;            // --rig HOST:PORT
    std::time_t clockStart = 0; // --clock-start: the schedule's clock starts here, runs with the audio
};

// Before the window: reads the station file (its problems on standard error,
// each line left out), opens the station memory beside it and the rig
// client. False with `error` when the file cannot be read, --station names
// no station in it or --rig is not HOST:PORT.
bool StartStationRun(const StationRunOptions& options, std::string& error);
// The main window exists: its clock starts.
void StartStationTimer(platform::Hwnd hwnd);
// At the end: the rig client stops.
void StopStationRun();
bool StationRunActive();

// The schedule's clock: --clock-start plus the audio received, else UTC now.
std::time_t ScheduleClock();

// WM_STATION_TICK, on the window's thread.
void StationTick(WINDATA* pvw);

// On the worker thread after a save: the station fields of the description,
// and, after a good picture, the station's memory.
void LabelPicture(PictureMetadata& m);
void RememberPicture(const PictureMetadata& m);

// For the stations dialog, on the window's thread.
struct StationView {
    const station::StationList* list = nullptr; // nullptr: no station file
    std::string file;
    station::Followed followed;
    std::vector<station::Memory> memory; // one per station
    std::string next;                    // "Next: ..." or empty
};
StationView CurrentStationView();
void SetFollowedStations(const station::Followed& followed);
