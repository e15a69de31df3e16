// The button row of the settings dialogs: Help at the left, OK (the
// default) and Cancel at the right, each named by its id. OK accepts and
// Cancel rejects the dialog; F1 and Help show the focused control's panel.
#pragma once

#include <cstdint>

#include "records/windata.h"

class QDialog;
class QHBoxLayout;

struct ButtonRowTexts {
    const char* ok;
    const char* cancel;
    const char* help;
};

// The buttons' ids are dialogId + okOffset, + 1 (Cancel) and + 2 (Help).
QHBoxLayout* MakeButtonRow(QDialog* dialog, std::uint16_t dialogId, std::uint16_t okOffset, const ButtonRowTexts& texts,
                           const WINDATA* pvw);
