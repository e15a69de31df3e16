// Commands carried out by the tools, dialogs, printing and viewing windows.
#pragma once

#include "platform/types.h"
#include "records/windata.h"

// PNG files beside bitmaps: "Save as" (and Save of a PNG on show) writes a
// name ending in ".png" as a grey PNG, and the reader shows PNG files.
void InstallPngCodecs();
// Save as: the file dialog on the window thread, then the writer.
void SaveAs(WINDATA* pvw);
// Every other command value.
platform::MResult LaterCommand(WINDATA* pvw, std::uint32_t cmd);
