#include "platform/signals.h"

#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
int signalPipe[2] = {-1, -1};

// When the main loop has not taken an ending signal this long, it is stuck
// (a thread that painting waits for could not start): the program ends at once.
constexpr int kStuckSeconds = 10;
std::atomic<long long> pendingSinceMs{0}; // when the signal not yet taken came; 0 for none
static_assert(std::atomic<long long>::is_always_lock_free);

long long nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void endIfStuck(int)
{
    const long long since = pendingSinceMs.load();
    if (since == 0 || nowMs() - since < kStuckSeconds * 1000 - 100)
        return;
    static const char text[] = "korvanel: The program has not answered an ending signal for 10 seconds: it ends at "
                               "once, exit status 1\n";
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, text, sizeof text - 1);
    ::_exit(1);
}

void writeToPipe(int sig)
{
    long long expected = 0;
    if (!pendingSinceMs.compare_exchange_strong(expected, nowMs()))
        endIfStuck(sig);
    ::alarm(kStuckSeconds);
    const char c = static_cast<char>(sig);
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}
} // namespace

void onTerminationSignal(std::function<void()> handler)
{
    if (signalPipe[0] < 0) {
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler] {
        char buf[16];
        while (::read(signalPipe[0], buf, sizeof buf) > 0) {
        }
        pendingSinceMs.store(0);
        handler();
    });
    struct sigaction sa {};
    sa.sa_handler = &writeToPipe;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A closed terminal or a logout ends the program as SIGTERM does.
    sigaction(SIGHUP, &sa, nullptr);
    struct sigaction stuck {};
    stuck.sa_handler = &endIfStuck;
    sigemptyset(&stuck.sa_mask);
    stuck.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &stuck, nullptr);
}

} // namespace platform
