// A small text profile: one section per application, "key=value" lines.
// Binary entries are stored as hex digits, two per byte, in file order.
//
// The file is kept line for line: comments, other sections and keys this
// program does not know are written back as they were read, so a user's own
// lines survive a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Profile {
public:
    // Reads the file; a missing or unreadable file gives an empty profile.
    // Lines that are not "[section]" or "key=value" are kept but not read.
    static Profile load(const std::string& path);

    std::optional<std::vector<std::uint8_t>> binary(const std::string& app, const std::string& key) const;
    void setBinary(const std::string& app, const std::string& key, const std::uint8_t* data, std::size_t size);
    std::optional<std::string> text(const std::string& app, const std::string& key) const;
    void setText(const std::string& app, const std::string& key, const std::string& value);

    // Writes the whole profile through a temporary file of a name no other
    // process uses and a rename, so a failed write leaves the old file and
    // two programs writing at once never share a temporary file. Returns an
    // error text, empty on success.
    std::string save(const std::string& path) const;

private:
    struct Line {
        std::string raw;     // as read, or as made for a new entry
        std::string section; // the section the line lies in
        std::string key;     // empty: not an entry
        std::string value;
        bool header = false; // "[section]"
    };
    const Line* find(const std::string& app, const std::string& key) const;
    std::vector<Line> lines_;
};

// Strict hex: an even number of digits, nothing else. False when s is not.
bool decodeHex(const std::string& s, std::vector<std::uint8_t>& bytes);

} // namespace platform
