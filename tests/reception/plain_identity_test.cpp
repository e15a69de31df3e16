// The plain front end stays the specified demodulator: on a set of
// recordings it writes the same bitmaps and posts the same messages as the
// demodulator did before the robust front end existed. The checksums were
// taken from that demodulator.
#include <cstdio>

#include "demod_fixture.h"
#include "modulator/wefax.h"

namespace {

using namespace demodtest;

struct Recording {
    const char* name;
    unsigned rate, bits, lpm;
    bool patterns;
    modulator::Conditions channel;
    std::uint64_t checksum;
};

// FNV-1a over the bitmap and every message posted.
struct Checksum {
    std::uint64_t h = 1469598103934665603ull;
    // Each byte is mixed into the running value, so the order of calls matters as well as the
    // content. Unsigned overflow in the multiplication wraps, as the hash needs.
    void add(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
};

struct PlainIdentity : DemodFixture {
    // Modulates a chart under the recording's conditions, runs the whole sound through the
    // demodulator in one call and returns the checksum of the bitmap and messages.
    std::uint64_t Receive(const Recording& r)
    {
        Setup({.rate = r.rate, .bits = r.bits, .lpm = r.lpm, .pels = 1808, .colours = 64});
        // Takes the main window's part: the state changes while the message is being posted, so
        // the phasing search begins within the same ProcessSoundBytes call.
        poster.onPost = [this](const Posted& p) {
            if (p.msg == WM_NEXT_PICTURE)
                x->flag = kPhasingWaitWhite;
        };
        x->flag = kStartSearchEntry;
        modulator::WefaxParams p;
        p.sampleRate = static_cast<int>(r.rate);
        p.bitsPerSample = static_cast<int>(r.bits);
        p.linesPerMinute = static_cast<int>(r.lpm);
        r.channel.applyTo(p);
        const auto chart = r.patterns ? modulator::MakePatternChart(1808, 120) : modulator::MakeTestChart(1808, 120);
        const auto bytes = modulator::ToSampleBytes(modulator::ModulateWefax(chart, p), static_cast<int>(r.bits));
        ProcessSoundBytes(bytes.data(), bytes.size(), r.bits, w.get(), poster);
        Checksum c;
        c.add(bitmap->data(), bitmap->sizeBytes());
        // Fields are hashed one by one because padding inside Posted could hold arbitrary bytes. A
        // changed order, argument or number of messages alters the result.
        for (const Posted& m : poster.posted) {
            c.add(&m.hwnd, sizeof m.hwnd);
            c.add(&m.msg, sizeof m.msg);
            c.add(&m.mp1, sizeof m.mp1);
            c.add(&m.mp2, sizeof m.mp2);
        }
        return c.h;
    }
};

TEST_F(PlainIdentity, SameBitmapsAndMessagesAsTheSpecifiedDemodulator)
{
    // Together the rows cover three sample rates, both sample widths and three line rates. The
    // comparison is exact, so even one differing pixel fails its row.
    const Recording recordings[] = {
        {"clean", 22050, 16, 120, false, {}, 0xe20c5fe8b5b8c1f7ull},
        {"11025 8-bit 30 dB +20 ppm", 11025, 8, 120, false, {.snr = 30, .ppm = 20}, 0x04bf2ca14406362full},
        {"44100 60 lpm +50 Hz", 44100, 16, 60, false, {.offset = 50}, 0x68078a584ae162c4ull},
        {"fine patterns 90 lpm", 22050, 16, 90, true, {}, 0xa0c58159c9e8d701ull},
        {"HF 10 dB moderate",
         22050,
         16,
         120,
         false,
         {.snr = 10, .fading = 0.5, .passLo = 300, .passHi = 3300},
         0xef1c564c58028929ull},
    };
    for (const Recording& r : recordings) {
        SCOPED_TRACE(r.name);
        const std::uint64_t got = Receive(r);
        // Printed for passing rows too, in the table's own notation; the width of 16 keeps leading
        // zeros, as in 0x04bf2ca14406362f.
        std::printf("%s: 0x%016llxull\n", r.name, static_cast<unsigned long long>(got));
        EXPECT_EQ(got, r.checksum);
    }
}

} // namespace
