#include "picture/packedrow.h"

#include <array>
#include <cstring>

namespace packed {

namespace {

// Each byte of a 1-bit row spread to eight bytes of 0 or 1, in pixel order.
const std::array<std::uint64_t, 256>& SpreadTable()
{
    static const auto table = [] {
        std::array<std::uint64_t, 256> t{};
        for (unsigned v = 0; v < 256; ++v) {
            std::uint8_t bytes[8];
            for (int k = 0; k < 8; ++k)
                bytes[k] = static_cast<std::uint8_t>((v >> (7 - k)) & 1u);
            std::memcpy(&t[v], bytes, 8);
        }
        return t;
    }();
    return table;
}

// A byte of 1-bit pixels reversed; of 4-bit pixels, its two halves swapped.
const std::array<std::uint8_t, 256>& ReverseTable(int bits)
{
    static const auto table1 = [] {
        std::array<std::uint8_t, 256> t{};
        for (unsigned v = 0; v < 256; ++v) {
            unsigned r = 0;
            for (int k = 0; k < 8; ++k)
                r |= ((v >> k) & 1u) << (7 - k);
            t[v] = static_cast<std::uint8_t>(r);
        }
        return t;
    }();
    static const auto table4 = [] {
        std::array<std::uint8_t, 256> t{};
        for (unsigned v = 0; v < 256; ++v)
            t[v] = static_cast<std::uint8_t>(((v & 0x0Fu) << 4) | (v >> 4));
        return t;
    }();
    return bits == 1 ? table1 : table4;
}

} // namespace

void Unpack(const std::uint8_t* row, int count, int bits, std::uint8_t* out)
{
    if (count <= 0)
        return;
    switch (bits) {
    case 8: std::memcpy(out, row, static_cast<std::size_t>(count)); break;
    case 4: {
        const int pairs = count / 2;
        for (int i = 0; i < pairs; ++i) {
            out[2 * i] = static_cast<std::uint8_t>(row[i] >> 4);
            out[2 * i + 1] = static_cast<std::uint8_t>(row[i] & 0x0F);
        }
        if (count & 1)
            out[count - 1] = static_cast<std::uint8_t>(row[pairs] >> 4);
        break;
    }
    default: {
        const auto& spread = SpreadTable();
        const int whole = count / 8;
        for (int i = 0; i < whole; ++i)
            std::memcpy(out + 8 * i, &spread[row[i]], 8);
        for (int x = whole * 8; x < count; ++x)
            out[x] = static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1u);
        break;
    }
    }
}

void Pack(const std::uint8_t* in, int count, int bits, std::uint8_t* row)
{
    if (count <= 0)
        return;
    switch (bits) {
    case 8: std::memcpy(row, in, static_cast<std::size_t>(count)); break;
    case 4: {
        const int pairs = count / 2;
        for (int i = 0; i < pairs; ++i)
            row[i] = static_cast<std::uint8_t>(((in[2 * i] & 0x0F) << 4) | (in[2 * i + 1] & 0x0F));
        if (count & 1)
            row[pairs] = static_cast<std::uint8_t>((in[count - 1] & 0x0F) << 4);
        break;
    }
    default: {
        const int whole = count / 8;
        for (int i = 0; i < whole; ++i) {
            const std::uint8_t* p = in + 8 * i;
            row[i] = static_cast<std::uint8_t>(((p[0] & 1) << 7) | ((p[1] & 1) << 6) | ((p[2] & 1) << 5) |
                                               ((p[3] & 1) << 4) | ((p[4] & 1) << 3) | ((p[5] & 1) << 2) |
                                               ((p[6] & 1) << 1) | (p[7] & 1));
        }
        if (count % 8 != 0) {
            unsigned b = 0;
            for (int x = whole * 8; x < count; ++x)
                b |= (in[x] & 1u) << (7 - (x & 7));
            row[whole] = static_cast<std::uint8_t>(b);
        }
        break;
    }
    }
}

void Reverse(const std::uint8_t* src, int count, int bits, std::size_t rowBytes, std::uint8_t* dst)
{
    const std::size_t used = BytesFor(count, bits);
    if (bits == 8) {
        for (std::size_t i = 0; i < used; ++i)
            dst[i] = src[used - 1 - i];
    } else {
        // Reverse the bytes and the pixels within each byte; the pixels then
        // start `pad` bits late, as many as the last byte had unused.
        const auto& rev = ReverseTable(bits);
        for (std::size_t i = 0; i < used; ++i)
            dst[i] = rev[src[used - 1 - i]];
        const unsigned pad = static_cast<unsigned>(used * 8 - static_cast<std::size_t>(count) * bits);
        if (pad != 0 && used != 0) {
            for (std::size_t i = 0; i + 1 < used; ++i)
                dst[i] = static_cast<std::uint8_t>((dst[i] << pad) | (dst[i + 1] >> (8 - pad)));
            dst[used - 1] = static_cast<std::uint8_t>(dst[used - 1] << pad);
        }
    }
    if (rowBytes > used)
        std::memset(dst + used, 0, rowBytes - used);
}

} // namespace packed
