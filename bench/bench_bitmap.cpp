#include <benchmark/benchmark.h>

#include "platform/bitmap.h"

// Filling a received-size picture: the cost of New's white clear.
static void BM_BitmapFill(benchmark::State& state)
{
    platform::Bitmap bm(1808, 4001, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bm.fill(0);
        benchmark::DoNotOptimize(bm.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bm.sizeBytes()));
}
BENCHMARK(BM_BitmapFill)->Arg(1)->Arg(4)->Arg(8);
