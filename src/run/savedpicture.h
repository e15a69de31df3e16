// What follows each Save of a received picture: the description written
// beside it (NAME.json) and its path on standard output. Counts the pictures
// saved for the progress line; a save that failed makes the run's exit
// status 1. Runs on the worker thread.
#pragma once

#include <string>

#include "picture/metadata.h"
#include "records/windata.h"

void OnPictureSaved(WINDATA* pvw, const std::string& path);

// The description of the window's picture as it is now.
PictureMetadata DescribePicture(const WINDATA* pvw);

unsigned PicturesSaved();
