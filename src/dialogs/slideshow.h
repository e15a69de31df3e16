// The slide show of a picture window, without Qt: the step that the timer's
// tick (timer 4100, one tick a second) and the Show commands drive, over a
// host that owns the timer, the message queue and the picture.
//
// A picture stays usTime + 1 ticks: the step that shows it sets the
// countdown usSeconds and starts the timer; each tick posts a step, which
// counts down and moves on at 0. Deleted entries are passed over two ticks
// later without reading them; a picture that cannot be read ends the show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/opendata.h"

class SlideHost {
public:
    virtual ~SlideHost() = default;
    // Timer 4100 of the window, 1000 ms; starting a running timer restarts it.
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;
    // Posts the step message WM_SLIDE_STEP to the window.
    virtual void postStep() = 0;
    // Names the window's picture after the entry, titles the window and
    // reads it; false when it could not be read (the reader has said why, the
    // window keeps its picture and the title names the entry).
    virtual bool showEntry(const FILEDATA& entry) = 0;
    // Asks, and deletes the picture on show; true when the file is gone.
    virtual bool deleteShown() = 0;
    virtual void checkPause(bool on) = 0;
    virtual void checkContinuous(bool on) = 0;
};

// A show of the files in list order, delay usTime, before its first step.
std::unique_ptr<OPENDATA> MakeOpenData(const std::vector<std::string>& names, std::uint16_t usTime);

// The step message. po may be null: no show, nothing happens.
void SlideStep(OPENDATA* po, bool fContinuous, SlideHost& host);

// The Show commands and Delete; each does nothing without a show.
void SlidePause(OPENDATA* po, SlideHost& host);
void SlideMove(OPENDATA* po, bool forward, SlideHost& host); // Forward, Backward
void SlideReplay(OPENDATA* po, SlideHost& host);
void SlideContinuous(OPENDATA* po, std::uint32_t& fContinuous, SlideHost& host);
void SlideDelete(OPENDATA* po, SlideHost& host);
