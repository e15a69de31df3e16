// The description of a received picture that a save has just stored: what
// the window's record says of how it was sent and what the receiver measured,
// with the name and size the writer reports.
#pragma once

#include "picture/bmpwrite.h"
#include "picture/metadata.h"
#include "records/windata.h"

// Reads the window's record: the caller holds the reception's exclusion.
PictureMetadata DescribePicture(const WINDATA* pvw, const StoredPicture& stored);
