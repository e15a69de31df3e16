// A small JSON reader for the descriptions beside the pictures: objects,
// arrays, strings, numbers, true, false and null.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture/jsontext.h"

namespace catalogue {

struct JsonMember;

struct JsonValue {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<JsonMember> members; // in the file's order

    // The member named key, or nullptr (also when this is no object).
    const JsonValue* find(const std::string& key) const;
    std::optional<double> numberAt(const std::string& key) const;
    std::optional<std::string> textAt(const std::string& key) const;
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// Parses text whole; false with `error` (and where) for anything else.
bool ParseJson(const std::string& text, JsonValue& out, std::string& error);

} // namespace catalogue
