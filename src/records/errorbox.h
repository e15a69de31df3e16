// What an error report (WM_SHOW_ERROR) shows: the caption and text built from
// the message's parameters and the string table.
#pragma once

#include <cstdint>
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
// A text too particular for the string table (a path and a reason in words):
// kept here until its box is shown. A WM_SHOW_ERROR carries kStoredText in
// the low half of its second parameter and the number StoreErrorText gave in
// the high half of its first.
constexpr std::uint16_t kStoredText = 0xFFFF;
std::uint16_t StoreErrorText(std::string text);

ErrorBox ComposeErrorBox(platform::MParam mp1, platform::MParam mp2,
                         const std::function<std::string(unsigned)>& deviceText);
