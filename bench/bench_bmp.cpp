// Writing and reading a 1808 x 2000 picture's file image at 1, 4 and 8 bits,
// plain and compressed (modified Huffman, RLE4, RLE8).
#include <benchmark/benchmark.h>

#include "picture/bmpformat.h"

namespace {

constexpr int kWidth = 1808;
constexpr int kHeight = 2000;

// A chart-like picture: white paper, grid lines, coast-like curves and a grey band.
platform::Bitmap MakeChart(int bits)
{
    const int black = (1 << bits) - 1;
    platform::Bitmap bm(kWidth, 2 * kHeight + 1, bits);
    for (int y = 1; y <= kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int v = 0;
            if (x % 120 < 2 || y % 120 < 2)
                v = black;
            else if ((x * 3 + y * 7 + (x * y) / 500) % 97 < 3)
                v = black;
            else if (y > 1700 && y < 1800)
                v = (x / 16) % (black + 1);
            bm.setPixel(x, y, v);
        }
    }
    return bm;
}

unsigned GreysFor(int bits)
{
    return bits == 1 ? 2 : bits == 4 ? 16 : 256;
}

void BM_WriteBmp(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    const bool compress = state.range(1) != 0;
    const platform::Bitmap bm = MakeChart(bits);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto file = EncodeBmpFile(bm, PointL{0, 1}, PointL{kWidth - 1, kHeight}, GreysFor(bits), compress);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ReadBmp(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    const bool compress = state.range(1) != 0;
    const auto file =
        EncodeBmpFile(MakeChart(bits), PointL{0, 1}, PointL{kWidth - 1, kHeight}, GreysFor(bits), compress);
    for (auto _ : state) {
        DecodedBmp d;
        const BmpFault f = DecodeBmpFile(file.data(), file.size(), d);
        if (f.caption)
            state.SkipWithError("file not read");
        benchmark::DoNotOptimize(d.bitmap.data());
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

} // namespace

// Args: bits per pixel, compressed.
BENCHMARK(BM_WriteBmp)->ArgsProduct({{1, 4, 8}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBmp)->ArgsProduct({{1, 4, 8}, {0, 1}})->Unit(benchmark::kMillisecond);
