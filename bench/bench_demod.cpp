// The demodulator over a WEFAX recording of the test chart (start tone,
// phasing, 100 lines of picture, stop tone), as Start on sync receives it.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <tuple>

#include "modulator/wefax.h"
#include "reception/demodulator.h"
#include "reception/frontend.h"
#include "reception/timing.h"
#include "records/globals.h"
#include "records/messages.h"

namespace {

constexpr int kWidth = 1808;
constexpr int kRows = 100;

// The window's side of the start handshake, and nothing else.
class HandshakePoster : public platform::Poster {
public:
    bool post(platform::Hwnd, std::uint32_t msg, platform::MParam, platform::MParam) override
    {
        if (msg == WM_NEXT_PICTURE)
            px->flag = kPhasingWaitWhite;
        return true;
    }
};

const std::vector<std::uint8_t>& Recording(int rate, int bits)
{
    static std::map<std::pair<int, int>, std::vector<std::uint8_t>> cache;
    auto& bytes = cache[{rate, bits}];
    if (bytes.empty()) {
        modulator::WefaxParams p;
        p.sampleRate = rate;
        p.bitsPerSample = bits;
        bytes = modulator::ToSampleBytes(modulator::ModulateWefax(modulator::MakeTestChart(kWidth, kRows), p), bits);
    }
    return bytes;
}

struct Receiver {
    std::unique_ptr<SAVDATA> s = std::make_unique<SAVDATA>();
    std::unique_ptr<FAXDATA> x = std::make_unique<FAXDATA>();
    WINDATA w;
    std::unique_ptr<platform::Bitmap> bm;

    Receiver(int rate, int bits)
    {
        SetDefaultSettings(*s);
        s->usSamprate = static_cast<std::uint16_t>(rate);
        s->usSampleBits = static_cast<std::uint16_t>(bits);
        s->usLinepels = kWidth;
        s->usColour = 256;
        s->usHalfline = HalfLineFor(*s);
        ps = s.get();
        px = x.get();
        w.usLinepels = kWidth;
        w.usMaxlines = s->usMaxlines;
        w.usColour = 256;
        w.usMaxColour = 255;
        w.cBitCount = 8;
        w.hwndMain = 1;
        bm = std::make_unique<platform::Bitmap>(kWidth, 2 * w.usMaxlines + 1, 8);
        w.hbm = bm.get();
        x->fPositive = 1;
        ResetReceptionSecondHalf(&w);
    }
    ~Receiver()
    {
        FreeLineBuffers();
        px = nullptr;
        ps = nullptr;
    }
    // New, then Start on sync.
    void Restart()
    {
        CalcSkewVars(&w);
        ResetReceptionFirstHalf(&w);
        initfaxvars(&w);
        x->flag = kStartSearchEntry;
    }
};

void BM_Demodulate(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const int bits = static_cast<int>(state.range(1));
    SetFrontEnd(state.range(2) != 0 ? FrontEnd::kRobust : FrontEnd::kPlain);
    const auto& bytes = Recording(rate, bits);
    const std::size_t samples = bytes.size() / (bits / 8);
    Receiver rx(rate, bits);
    HandshakePoster poster;
    for (auto _ : state) {
        rx.Restart();
        ProcessSoundBytes(bytes.data(), bytes.size(), static_cast<unsigned>(bits), &rx.w, poster);
        benchmark::DoNotOptimize(rx.bm->data());
    }
    const auto items = static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(samples);
    state.SetItemsProcessed(items);
    // Audio seconds per CPU second.
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(items) / rate, benchmark::Counter::kIsRate);
    SetFrontEnd(FrontEnd::kRobust);
}

} // namespace

BENCHMARK(BM_Demodulate)
    ->ArgNames({"rate", "bits", "robust"})
    ->ArgsProduct({{11025, 22050, 44100}, {8, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
