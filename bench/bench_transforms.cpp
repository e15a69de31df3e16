// The picture transforms on a 1808 x 2000 picture at 1 and 8 bits per pixel:
// quarter and half turn, negative, straightening and alignment.
#include <benchmark/benchmark.h>

#include "picture/transforms.h"

namespace {

constexpr int kWidth = 1808;
constexpr int kHeight = 2000;

// A window record owning a chart-like picture in rows 1..kHeight.
struct Picture {
    WINDATA w;
    explicit Picture(int bits)
    {
        const int black = (1 << bits) - 1;
        w.hbm = new platform::Bitmap(kWidth, 2 * kHeight + 1, bits);
        for (int y = 1; y <= kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                w.hbm->setPixel(x, y, (x % 120 < 2 || y % 120 < 2 || (x * 3 + y * 7) % 97 < 3) ? black : 0);
        w.usLinepels = kWidth;
        w.usMaxlines = kHeight;
        w.cBitCount = static_cast<std::uint8_t>(bits);
        w.usColour = static_cast<std::uint16_t>(bits == 1 ? 2 : 256);
        w.usMaxColour = static_cast<std::uint16_t>(w.usColour - 1);
        w.rcnt = 1;
        w.aptlSBase = PointL{0, 1};
        w.aptlSMax = PointL{kWidth - 1, kHeight};
        w.aptlCSize = PointL{800, 600};
    }
    ~Picture() { delete w.hbm; }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

void SetPixelsProcessed(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kWidth) * kHeight);
}

void BM_Rotate90(benchmark::State& state)
{
    Picture pic(static_cast<int>(state.range(0)));
    for (auto _ : state)
        Rotate90Degrees(&pic.w); // alternately 1808 x 2000 and 2000 x 1808
    SetPixelsProcessed(state);
}

void BM_Rotate180(benchmark::State& state)
{
    Picture pic(static_cast<int>(state.range(0)));
    for (auto _ : state)
        RotatePicture180(&pic.w);
    SetPixelsProcessed(state);
}

void BM_Negate(benchmark::State& state)
{
    Picture pic(static_cast<int>(state.range(0)));
    for (auto _ : state)
        NegatePicture(&pic.w);
    SetPixelsProcessed(state);
}

void BM_Straighten(benchmark::State& state)
{
    Picture pic(static_cast<int>(state.range(0)));
    for (auto _ : state)
        SkewPicture(&pic.w, platform::makeLong(1, 200), 0, nullptr); // 200 dots over the picture
    SetPixelsProcessed(state);
}

void BM_Align(benchmark::State& state)
{
    Picture pic(static_cast<int>(state.range(0)));
    for (auto _ : state)
        ReallignTop(&pic.w, platform::makeLong(1, 0), platform::makeLong(701, 0), nullptr);
    SetPixelsProcessed(state);
}

} // namespace

BENCHMARK(BM_Rotate90)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate180)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Negate)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Straighten)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Align)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
