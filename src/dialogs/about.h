// The product information box (dialog 400): the program's icon, "KORVANEL"
// in red, the version, and "~OK", centred on the desktop.
#pragma once

#include "records/windata.h"

class QDialog;

// Opens the box modally, owned by the window; returns when it is closed.
void ShowProductInformation(const WINDATA* pvw);

// The box, not yet shown, owned by the window.
QDialog* MakeProductInformation(const WINDATA* pvw);
