// The menu bars of the main window and of viewing windows, with their
// accelerators and attributes at creation.
#pragma once

#include "platform/menu.h"

const platform::MenuTable& MainMenuTable();
const platform::MenuTable& ViewMenuTable();
