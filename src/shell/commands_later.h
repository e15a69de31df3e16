// Commands carried out by the tools, dialogs, printing and viewing windows.
#pragma once

#include "platform/types.h"
#include "records/windata.h"

// Lets "Save as" write a PNG for a name ending in ".png".
void InstallPngWriter();
// Save as: the file dialog on the window thread, then the writer.
void SaveAs(WINDATA* pvw);
// Every other command value.
platform::MResult LaterCommand(WINDATA* pvw, std::uint32_t cmd);
