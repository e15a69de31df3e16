#include "offline_receiver.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "picture/picturename.h"
#include "platform/bitmap.h"
#include "platform/messaging.h"
#include "records/globals.h"
#include "records/messages.h"
#include "reception/demodulator.h"
#include "reception/timing.h"
#include "picture/transforms.h"

namespace {

struct Window : platform::Poster {
    std::unique_ptr<SAVDATA> s = std::make_unique<SAVDATA>();
    std::unique_ptr<FAXDATA> x = std::make_unique<FAXDATA>();
    std::unique_ptr<WINDATA> w = std::make_unique<WINDATA>();
    std::unique_ptr<platform::Bitmap> bitmap;
    OfflineResult result;
    unsigned bitCount = 8;
    bool done = false;

    explicit Window(const OfflineSetup& o)
    {
        SetDefaultSettings(*s);
        ps = s.get();
        px = x.get();
        s->usSamprate = static_cast<std::uint16_t>(o.rate);
        s->usSampleBits = static_cast<std::uint16_t>(o.bits);
        s->usLinesmin = static_cast<std::uint16_t>(o.lpm);
        s->usLinepels = static_cast<std::uint16_t>(o.pels);
        s->usIOC = static_cast<std::uint16_t>(o.ioc);
        s->usColour = static_cast<std::uint16_t>(o.colours);
        s->usHalfline = HalfLineFor(*s);
        w->hwndMain = 1;
        w->usMaxlines = s->usMaxlines;
        w->usColour = s->usColour;
        w->usMaxColour = static_cast<std::uint16_t>(s->usColour - 1);
        bitCount = o.colours == 2 ? 1 : o.colours == 16 ? 4 : 8;
        w->cBitCount = static_cast<std::uint8_t>(bitCount);
        x->fPositive = 1;
        New(s->usLinepels);
    }
    ~Window() override
    {
        FreeLineBuffers();
        ps = nullptr;
        px = nullptr;
    }

    void New(unsigned pels)
    {
        w->usLinepels = static_cast<std::uint16_t>(pels);
        bitmap = std::make_unique<platform::Bitmap>(pels, 2 * w->usMaxlines + 1, bitCount);
        w->hbm = bitmap.get();
        CalcSkewVars(w.get());
        ResetReceptionFirstHalf(w.get());
        ResetReceptionSecondHalf(w.get());
        initfaxvars(w.get());
    }

    void Snapshot()
    {
        const int top = w->usMaxlines;
        const int rows = std::max(0, top - w->rcnt);
        const int width = w->usLinepels;
        result.rows = rows;
        result.pels = static_cast<unsigned>(width);
        result.picture = Plane{width, rows, std::vector<float>(static_cast<std::size_t>(width) * rows)};
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < width; ++c)
                result.picture.v[static_cast<std::size_t>(r) * width + c] =
                    static_cast<float>(w->usMaxColour - bitmap->pixel(c, top - r));
        result.quality = w->quality;
        result.lpm = w->quality.usLinesMin != 0 ? w->quality.usLinesMin : s->usLinesmin;
        result.lineRateDetected = w->quality.fLineRateDetected;
    }

    bool post(platform::Hwnd, std::uint32_t msg, platform::MParam mp1, platform::MParam mp2) override
    {
        if (done)
            return true;
        // The rows received before an alignment are moved as the window moves them.
        if (msg == WM_REALIGN_ROWS)
            ReallignTop(w.get(), mp1, mp2, x->pszSaveBuffer);
        if (msg == WM_NEXT_PICTURE) {
            ++result.startTones;
            New(PictureLinepels(*s));
            x->flag = kPhasingWaitWhite;
        } else if (msg == WM_PICTURE_START) {
            ++result.pictureStarts;
        } else if (msg == platform::WM_COMMAND && platform::low16(mp1) == CMD_PICTURE_END) {
            ++result.pictureEnds;
            Snapshot();
            done = true;
            x->flag = kIdle;
        }
        return true;
    }
};

} // namespace

OfflineResult ReceiveOffline(const std::vector<std::uint8_t>& bytes, const OfflineSetup& setup)
{
    const FrontEnd before = CurrentFrontEnd();
    SetFrontEnd(setup.frontEnd);
    SetAutomaticSlant(setup.autoSlant);
    ForgetSlant();
    Window window(setup);
    window.x->flag = setup.startNow ? kPicture : kStartSearchEntry;
    if (setup.startNow)
        ++window.result.pictureStarts;
    ProcessSoundBytes(bytes.data(), bytes.size(), setup.bits, window.w.get(), window);
    if (!window.done && window.result.pictureStarts > 0)
        window.Snapshot(); // the input ended inside the picture
    SetFrontEnd(before);
    SetAutomaticSlant(true);
    return window.result;
}

Fidelity Score(const OfflineResult& got, const Plane& chart)
{
    if (got.rows <= 0 || got.picture.width <= 0)
        return {};
    // The chart at the picture's width, by area averaging.
    Plane sent{got.picture.width, chart.height,
               std::vector<float>(static_cast<std::size_t>(got.picture.width) * chart.height)};
    const double scale = static_cast<double>(chart.width) / got.picture.width;
    for (int y = 0; y < chart.height; ++y)
        for (int c = 0; c < got.picture.width; ++c) {
            const double lo = c * scale, hi = lo + scale;
            double sum = 0.0;
            for (int i = static_cast<int>(lo); i < chart.width && i < hi; ++i)
                sum += (std::min(hi, i + 1.0) - std::max(lo, static_cast<double>(i))) *
                       chart.v[static_cast<std::size_t>(y) * chart.width + i];
            sent.v[static_cast<std::size_t>(y) * got.picture.width + c] = static_cast<float>(sum / scale);
        }
    // The picture may hold a few rows more or fewer than the chart, or lack
    // its first rows.
    const int w = got.picture.width;
    const Match m = BestShiftCorrelation(sent, got.picture, std::max(0, std::min(40, got.rows - 1)));
    const Match late = BestShiftCorrelation(got.picture, sent, std::max(0, std::min(40, chart.height - 1)));
    if (late.ncc > m.ncc + 0.02) {
        const int dx = ((-late.dx % w) + w + w / 2) % w - w / 2;
        return {late.ncc, -SlantPer100Rows(got.picture, sent, late.dy), dx};
    }
    const int dx = ((m.dx % w) + w + w / 2) % w - w / 2;
    return {m.ncc, SlantPer100Rows(sent, got.picture, m.dy), dx};
}
