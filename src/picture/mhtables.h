// The code tables of the one-dimensional modified Huffman coding of ITU-T
// T.4: terminating codes for runs 0 to 63 and make-up codes for multiples of
// 64 (1792 to 2560 shared by both colours).
#pragma once

#include <cstdint>

struct MhCode {
    std::uint16_t run;
    std::uint8_t length; // bits
    std::uint16_t code;  // right-aligned
};

extern const MhCode kMhWhiteCodes[];    // 64 terminating, then 27 make-up
extern const MhCode kMhBlackCodes[];    // the same for black
extern const MhCode kMhExtendedCodes[]; // 13 shared make-up codes, 1792..2560
constexpr int kMhColourCodes = 91;
constexpr int kMhExtendedCount = 13;
