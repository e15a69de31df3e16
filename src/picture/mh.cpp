#include "picture/mh.h"

#include <array>

#include "picture/mhtables.h"
#include "picture/picturestrings.h"

namespace {

constexpr int kPeekBits = 13; // the longest code

// Decoding by table: the next 13 bits index the code that starts with them.
struct DecodeEntry {
    std::uint16_t run = 0;
    std::uint8_t length = 0; // 0: no such code
};
using DecodeTable = std::array<DecodeEntry, 1u << kPeekBits>;

void addCode(DecodeTable& t, const MhCode& c)
{
    const unsigned first = static_cast<unsigned>(c.code) << (kPeekBits - c.length);
    const unsigned count = 1u << (kPeekBits - c.length);
    for (unsigned i = 0; i < count; ++i)
        t[first + i] = DecodeEntry{c.run, c.length};
}

const DecodeTable& decodeTable(int black)
{
    static const auto tables = [] {
        std::array<DecodeTable, 2> t{};
        for (int colour = 0; colour < 2; ++colour) {
            const MhCode* codes = colour ? kMhBlackCodes : kMhWhiteCodes;
            for (int i = 0; i < kMhColourCodes; ++i)
                addCode(t[colour], codes[i]);
            for (int i = 0; i < kMhExtendedCount; ++i)
                addCode(t[colour], kMhExtendedCodes[i]);
        }
        return t;
    }();
    return tables[black];
}

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(unsigned code, int length)
    {
        acc_ = (acc_ << length) | code;
        bits_ += length;
        while (bits_ >= 8) {
            bits_ -= 8;
            out_.push_back(static_cast<std::uint8_t>(acc_ >> bits_));
        }
    }
    void alignByte()
    {
        if (bits_ > 0)
            put(0, 8 - bits_);
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t acc_ = 0;
    int bits_ = 0;
};

void putRun(BitWriter& w, int run, int black)
{
    const MhCode* codes = black ? kMhBlackCodes : kMhWhiteCodes;
    while (run >= 2560 + 64) {
        const MhCode& c = kMhExtendedCodes[kMhExtendedCount - 1];
        w.put(c.code, c.length);
        run -= 2560;
    }
    if (run >= 64) {
        const int m = run / 64;
        const MhCode& c = m <= 27 ? codes[63 + m] : kMhExtendedCodes[m - 28];
        w.put(c.code, c.length);
        run -= m * 64;
    }
    w.put(codes[run].code, codes[run].length);
}

int bitAt(const std::uint8_t* row, int x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void setBlack(std::uint8_t* row, int x, int n)
{
    for (; n > 0 && (x & 7); ++x, --n)
        row[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
    for (; n >= 8; x += 8, n -= 8)
        row[x >> 3] = 0xFF;
    for (; n > 0; ++x, --n)
        row[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
}

} // namespace

void EncodeMh(const std::uint8_t* rows, std::size_t rowBytes, int width, int height, std::vector<std::uint8_t>& out)
{
    BitWriter w(out);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rows + static_cast<std::size_t>(y) * rowBytes;
        int x = 0;
        int colour = 0;
        while (x < width) {
            int end = x;
            // Whole bytes of the run's colour at once, then bit by bit.
            const std::uint8_t full = colour ? 0xFF : 0x00;
            while (end < width && (end & 7) == 0 && end + 8 <= width && row[end >> 3] == full)
                end += 8;
            while (end < width && bitAt(row, end) == colour)
                ++end;
            putRun(w, end - x, colour);
            x = end;
            colour ^= 1;
        }
        w.alignByte();
    }
}

unsigned DecodeMh(const std::uint8_t* data, std::size_t size, int width, int height, std::uint8_t* rows,
                  std::size_t rowBytes)
{
    const std::size_t totalBits = size * 8;
    std::size_t pos = 0;
    auto peek = [&] {
        unsigned v = 0;
        for (std::size_t b = pos >> 3, shift = 0; shift < 24; ++b, shift += 8)
            v = (v << 8) | (b < size ? data[b] : 0);
        return (v >> (24 - kPeekBits - (pos & 7))) & ((1u << kPeekBits) - 1);
    };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = rows + static_cast<std::size_t>(y) * rowBytes;
        int x = 0;
        int colour = 0;
        while (x < width) {
            int run = 0;
            for (;;) {
                if (pos >= totalBits)
                    return IDS_COMPRESSED_ENDS_SOON;
                const DecodeEntry e = decodeTable(colour)[peek()];
                if (e.length == 0)
                    return IDS_BAD_HUFFMAN_CODE;
                pos += e.length;
                if (pos > totalBits)
                    return IDS_COMPRESSED_ENDS_SOON;
                run += e.run;
                if (run > width - x)
                    return IDS_RUN_LEAVES_PICTURE;
                if (e.run < 64)
                    break;
            }
            if (colour)
                setBlack(row, x, run);
            x += run;
            colour ^= 1;
        }
        pos = (pos + 7) & ~std::size_t{7};
    }
    return 0;
}
