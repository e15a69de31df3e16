// A small text profile: one section per application, "key=value" lines.
// Binary entries are stored as hex digits, two per byte, in file order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Profile {
public:
    // Reads the file; a missing or unreadable file gives an empty profile.
    // Lines that are not "[section]" or "key=value" are skipped.
    static Profile load(const std::string& path);

    std::optional<std::vector<std::uint8_t>> binary(const std::string& app, const std::string& key) const;
    void setBinary(const std::string& app, const std::string& key, const std::uint8_t* data, std::size_t size);
    std::optional<std::string> text(const std::string& app, const std::string& key) const;
    void setText(const std::string& app, const std::string& key, const std::string& value);

    // Writes the whole profile through a temporary file and a rename, so a
    // failed write leaves the old file. Returns an error text, empty on success.
    std::string save(const std::string& path) const;

private:
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

} // namespace platform
