// Painting, sizing, scrolling and keys of picture windows.
#pragma once

#include "platform/types.h"
#include "records/windata.h"

void AdjScrollBar(WINDATA* pvw);
void ScrollBarAction(std::uint16_t usVCmd, std::int16_t sVSlider, std::uint16_t usHCmd, std::int16_t sHSlider,
                     WINDATA* pvw);
platform::MResult OnPaint(WINDATA* pvw, platform::MParam mp1);
platform::MResult OnSize(WINDATA* pvw, std::uint16_t cx, std::uint16_t cy);
platform::MResult OnScroll(WINDATA* pvw, std::uint32_t msg, platform::MParam mp2);
platform::MResult OnChar(WINDATA* pvw, platform::MParam key, platform::MParam character);
void InvalidateClient(WINDATA* pvw);
