// What an error report (WM_SHOW_ERROR) shows: the caption and text built from
// the message's parameters and the string table.
#pragma once

#include <functional>
#include <string>

#include "platform/types.h"

// The style of every error box: OK button, error icon.
constexpr unsigned kErrorBoxStyle = 0x40;

struct ErrorBox {
    std::string caption;
    std::string text;
    unsigned style = 0;
};

// deviceText(code) is the audio device's own text for an error code, empty
// when it has none.
ErrorBox ComposeErrorBox(platform::MParam mp1, platform::MParam mp2,
                         const std::function<std::string(unsigned)>& deviceText);
