// The slide show driven by the step message and the Show commands, tick by
// tick, with no clock: each case is a script of ticks and commands and the
// pictures read, with the tick at which each was read.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <sstream>
#include <string>

#include "dialogs/slideshow.h"

namespace {

// The window around the show: a timer that ticks only when started, a queue
// of posted steps handled before the next tick, and a reader that fails for
// chosen files.
class FakeWindow : public SlideHost {
public:
    std::unique_ptr<OPENDATA> po;
    std::uint32_t fContinuous = 0;
    bool timer = false;
    int posted = 0;
    int tick = 0;
    bool paused = false;
    std::set<std::string> unreadable;
    std::ostringstream reads;
    std::string shown;

    void startTimer() override { timer = true; }
    void stopTimer() override { timer = false; }
    void postStep() override { ++posted; }
    bool showEntry(const FILEDATA& e) override
    {
        if (!reads.str().empty())
            reads << ' ';
        const bool ok = !unreadable.count(e.szFName);
        reads << e.szFName << (ok ? "@" : "!") << tick;
        if (ok)
            shown = e.szFName;
        return ok;
    }
    bool deleteShown() override { return true; }
    void checkPause(bool on) override { paused = on; }
    void checkContinuous(bool) override {}

    void drain()
    {
        while (posted > 0) {
            --posted;
            SlideStep(po.get(), fContinuous != 0, *this);
        }
    }
    void run(const std::string& script)
    {
        std::istringstream in(script);
        std::string tok;
        while (in >> tok) {
            switch (tok[0]) {
            case 'O': // Open: the list and the first step
                po = MakeOpenData({"1", "2", "3"}, 5);
                po->ulCount = static_cast<std::uint32_t>(std::stoul(tok.substr(1).empty() ? "3" : tok.substr(1)));
                po->afd.resize(po->ulCount);
                postStep();
                break;
            case 't':
                for (int n = std::stoi(tok.substr(1)); n > 0; --n) {
                    ++tick;
                    if (timer)
                        postStep();
                    drain();
                }
                break;
            case 'P': SlidePause(po.get(), *this); break;
            case 'F': SlideMove(po.get(), true, *this); break;
            case 'B': SlideMove(po.get(), false, *this); break;
            case 'R': SlideReplay(po.get(), *this); break;
            case 'C': SlideContinuous(po.get(), fContinuous, *this); break;
            case 'D': SlideDelete(po.get(), *this); break;
            case 'N': po.reset(); break; // New
            }
            drain();
        }
    }
    std::string deleted() const
    {
        std::string s;
        for (std::uint32_t i = 0; po && i < po->ulCount; ++i)
            if (po->afd[i].bDelete)
                s += std::to_string(i + 1);
        return s;
    }
};

struct Case {
    const char* name;
    std::uint32_t continuous; // the window's mode before the show
    const char* script;
    const char* reads;   // file@tick for each picture read, file!tick for a failed read
    bool timerAtEnd;     // the show still runs
    const char* deleted; // positions marked deleted
    const char* unreadable = "";
};

const Case kCases[] = {
    {"three files stay six ticks each, end on the third", 0, "O t30", "1@0 2@6 3@12", false, ""},
    {"continuous: the first follows the third", 1, "O t30", "1@0 2@6 3@12 1@18 2@24 3@30", true, ""},
    {"backward at the first picture stops", 0, "O t2 B t10", "1@0", false, ""},
    {"backward at the first picture, continuous: the last", 1, "O t2 B t7", "1@0 3@2 2@8", true, ""},
    {"pause, forward stays paused, pause runs on at once", 0, "O t2 P t10 F t10 P t12", "1@0 2@12 3@22", false, ""},
    {"paused: backward moves one picture", 0, "O t6 P B t10", "1@0 2@6 1@6", false, ""},
    {"replay forwards starts again at the first", 0, "O t20 R t1", "1@0 2@6 3@12 1@20", true, ""},
    {"replay backwards shows the last first", 0, "O t6 B R t6", "1@0 2@6 1@6 3@6 2@12", true, ""},
    {"continuous at the end starts again at once", 0, "O t20 C t6", "1@0 2@6 3@12 1@20 2@26", true, ""},
    {"continuous in the middle only sets the mode", 0, "O t8 C t12", "1@0 2@6 3@12 1@18", true, ""},
    {"continuous at the first picture going forwards only sets the mode", 0, "O t1 C t6", "1@0 2@6", true, ""},
    {"continuous turned off lets the show end", 1, "O t1 C t30", "1@0 2@6 3@12", false, ""},
    {"delete picture 2 of 3: the third at once, a later pass skips it", 1, "O t6 D t14", "1@0 2@6 3@6 1@12 3@20", true,
     "2"},
    {"delete while passing over a deleted entry marks the picture on show", 1, "O t6 D t12 D t2",
     "1@0 2@6 3@6 1@12 3@18", true, "12"},
    {"a single file shows once", 0, "O1 t20", "1@0", false, ""},
    {"a single file with continuous left on is read every usTime + 1 ticks", 1, "O1 t12", "1@0 1@6 1@12", true, ""},
    {"an unreadable picture ends the show; forward goes on", 0, "O t12 F t1", "1@0 2!6 3@12", true, "", "2"},
    {"the first picture unreadable: nothing on show, the show ends", 0, "O t10", "1!0", false, "", "1"},
    {"commands and steps without a show do nothing", 0, "P F B R C D t3", "", false, ""},
    {"new ends the show", 0, "O t2 N t20", "1@0", true, ""},
};

class SlideShowTest : public ::testing::TestWithParam<Case> {};

TEST_P(SlideShowTest, ReadsEachPictureAtItsTick)
{
    const Case& c = GetParam();
    FakeWindow w;
    w.fContinuous = c.continuous;
    std::istringstream bad(c.unreadable);
    for (std::string f; bad >> f;)
        w.unreadable.insert(f);
    w.run(c.script);
    EXPECT_EQ(w.reads.str(), c.reads);
    EXPECT_EQ(w.timer, c.timerAtEnd);
    EXPECT_EQ(w.deleted(), c.deleted);
}

INSTANTIATE_TEST_SUITE_P(Table, SlideShowTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

TEST(SlideShow, PauseChecksAndUnchecksAndKeepsCountdownStopped)
{
    FakeWindow w;
    w.run("O t3 P");
    EXPECT_TRUE(w.paused);
    EXPECT_FALSE(w.timer);
    w.run("t10 P");
    EXPECT_FALSE(w.paused);
    EXPECT_EQ(w.shown, "2");
    EXPECT_EQ(w.po->usSeconds, 5);
}

TEST(SlideShow, DelayZeroMovesOnEveryTick)
{
    FakeWindow w;
    w.po = MakeOpenData({"a", "b", "c"}, 0);
    w.postStep();
    w.drain();
    w.run("t2");
    EXPECT_EQ(w.reads.str(), "a@0 b@1 c@2");
}

TEST(SlideShow, OpenDataHoldsTheNamesInOrder)
{
    const std::string longName(255, 'x');
    const auto po = MakeOpenData({"b.BMP", "a | b.BMP", longName}, 7);
    ASSERT_EQ(po->ulCount, 3u);
    EXPECT_EQ(po->ulPoint, 0u);
    EXPECT_EQ(po->usTime, 7);
    EXPECT_EQ(po->fForward, 1u);
    EXPECT_EQ(po->fPause, 0u);
    EXPECT_STREQ(po->afd[1].szFName, "a | b.BMP");
    EXPECT_EQ(std::string(po->afd[2].szFName), longName);
}

} // namespace
