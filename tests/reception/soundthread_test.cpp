// The sound-processing thread without a window: the backlog rule of the
// refresh after a buffer, and the gate that holds a file read at full speed
// while a start tone waits for the window's answer.
#include <future>

#include "demod_fixture.h"
#include "reception/soundthread.h"

namespace {

using namespace demodtest;

struct SoundThreadTest : DemodFixture {};

TEST_F(SoundThreadTest, RefreshRepaintsTheNewBandOrWarnsOnceWhenFarBehind)
{
    const struct {
        std::uint32_t backlog;
        bool repainted;
        bool warned;
    } rows[] = {{0, true, false}, {2, true, false}, {3, false, false}, {11, false, true}};
    for (const auto& r : rows) {
        Setup({});
        s->fFastUpdate = 1;
        w->fPicyUnfolding = 1;
        w->aptlCSize = PointL{640, 480};
        w->aptlSClient = PointL{0, 1600};
        w->lastrcnt = 1990;
        w->rcnt = 1980;
        x->ulMsgCount = r.backlog;
        int repaints = 0;
        SoundThreadHooks hooks;
        hooks.invalidateMain = [&](int, int, int, int) { ++repaints; };
        RefreshAfterBuffer(3, w.get(), poster, hooks);
        RefreshAfterBuffer(4, w.get(), poster, hooks); // a second buffer: the warning stays single
        EXPECT_EQ(repaints > 0, r.repainted) << r.backlog;
        EXPECT_EQ(poster.count(WM_FALLING_BEHIND), r.warned ? 1u : 0u) << r.backlog;
    }
}

class CountingReturn : public platform::audio::BufferReturn {
public:
    std::promise<DemodState> first; // the state when the first buffer was done
    void bufferProcessed(platform::MParam, platform::MParam) override
    {
        if (++count_ == 1)
            first.set_value(px->flag.load());
    }

private:
    int count_ = 0;
};

TEST_F(SoundThreadTest, FileInputWaitsWhileAStartToneAwaitsTheWindow)
{
    CountingReturn back;
    SoundThreadHooks hooks;
    hooks.recording = &back;
    hooks.countBacklog = false; // a file read as fast as it is decoded
    x->flag = kStartToneHeard;
    auto thread = StartProcessSoundThread(w.get(), std::move(hooks));
    auto processed = back.first.get_future();
    platform::post(thread->hwnd(), platform::MM_MCIPLAYLISTMESSAGE, 0, 0);
    // The buffer is held until the window answers (the thread is given a
    // moment in which an ungated one would process it); the answer lets it through.
    processed.wait_for(std::chrono::milliseconds(50));
    x->flag = kPhasingWaitWhite;
    WakeSoundThread();
    EXPECT_NE(processed.get(), kStartToneHeard);
    OpenSoundGate();
    platform::post(thread->hwnd(), platform::WM_QUIT);
    thread->join();
}

} // namespace
