#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/messaging.h"

namespace {

using namespace platform;

TEST(Messaging, PostedMessagesKeepTheirOrderAcrossThreads)
{
    std::vector<std::pair<std::uint32_t, MParam>> seen;
    std::promise<void> done;
    ObjectWindow w(
        [&](Hwnd, std::uint32_t msg, MParam mp1, MParam) -> MResult {
            if (msg == WM_CREATE)
                return 0;
            seen.emplace_back(msg, mp1);
            if (msg == 9999)
                done.set_value();
            return 0;
        },
        ThreadPriority::Normal);
    // Two producers; each one's messages must arrive in its own order.
    auto producer = [&](std::uint32_t msg) {
        for (MParam i = 0; i < 2000; ++i)
            post(w.hwnd(), msg, i);
    };
    std::thread a(producer, 100), b(producer, 200);
    a.join();
    b.join();
    post(w.hwnd(), 9999);
    done.get_future().wait();
    post(w.hwnd(), WM_QUIT);
    w.join();

    MParam nextA = 0, nextB = 0;
    for (auto [msg, v] : seen) {
        if (msg == 100) {
            EXPECT_EQ(v, nextA++);
        } else if (msg == 200) {
            EXPECT_EQ(v, nextB++);
        }
    }
    EXPECT_EQ(nextA, 2000u);
    EXPECT_EQ(nextB, 2000u);
}

TEST(Messaging, SendRunsAtOnceAndDeadHandlesDropMessages)
{
    std::thread::id ran;
    ObjectWindow w(
        [&](Hwnd, std::uint32_t msg, MParam, MParam) -> MResult {
            if (msg == 42)
                ran = std::this_thread::get_id();
            return msg == 42 ? 7 : 0;
        },
        ThreadPriority::Normal);
    EXPECT_EQ(send(w.hwnd(), 42), 7u);
    EXPECT_EQ(ran, std::this_thread::get_id());
    const Hwnd h = w.hwnd();
    post(h, WM_QUIT);
    w.join();
    EXPECT_FALSE(isWindow(h));
    EXPECT_FALSE(post(h, 1));
    EXPECT_EQ(send(h, 42), 0u);
}

TEST(Messaging, TakeIfPeeksOnlyTheHead)
{
    MessageQueue q;
    q.put({5, 1, 0});
    q.put({6, 2, 0});
    Message m;
    EXPECT_FALSE(q.takeIf(6, m));
    EXPECT_TRUE(q.takeIf(5, m));
    EXPECT_EQ(m.mp1, 1u);
    EXPECT_TRUE(q.takeIf(6, m));
    EXPECT_FALSE(q.takeIf(6, m));
}

} // namespace
