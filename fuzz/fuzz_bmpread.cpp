// The bitmap reader takes files from anywhere: any byte string must be
// refused with a message or decoded, never read out of bounds. A decoded
// picture written again (plain and compressed) must read back the same.
#include <cstdlib>
#include <cstring>

#include "picture/bmpformat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DecodedBmp d;
    const BmpFault f = DecodeBmpFile(data, size, d, std::size_t{2} << 20);
    if (f.caption)
        return 0;
    const PointL base{0, 1};
    const PointL max{d.bitmap.width() - 1, static_cast<std::int32_t>(d.info.cy)};
    for (bool compress : {false, true}) {
        const auto file = EncodeBmpFile(d.bitmap, base, max, d.usColour, compress);
        DecodedBmp again;
        if (DecodeBmpFile(file.data(), file.size(), again, std::size_t{8} << 20).caption)
            std::abort();
        const std::size_t rows = d.bitmap.rowBytes() * d.info.cy;
        if (again.usColour != d.usColour || std::memcmp(again.bitmap.row(1), d.bitmap.row(1), rows) != 0)
            std::abort();
    }
    return 0;
}
