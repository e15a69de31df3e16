// JSON text as the pictures' descriptions and the catalogue write it.
#pragma once

#include <string>

// A JSON string literal of s; bytes that are not UTF-8 become U+FFFD.
std::string JsonQuote(const std::string& s);

// A figure, locale-independent: up to two decimals, no trailing zeros.
std::string JsonNumber(double v);
