#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/signals.h"

namespace {

// A main loop that never takes an ending signal (a paint waiting for a helper
// thread that could not start): the program says so and ends with status 1
// instead of ignoring the signal for ever.
TEST(TerminationSignal, AMainLoopThatNeverTakesItEndsTheProgramWithStatus1)
{
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        int argc = 1;
        char name[] = "signals_test";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        platform::onTerminationSignal([] { ::_exit(3); }); // the loop never runs: never called
        ::kill(::getpid(), SIGTERM);
        for (;;)
            ::pause();
    }
    ::close(err[1]);
    int status = 0;
    pid_t done = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        ::poll(nullptr, 0, 50);
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the program still ran a minute after the signal";
    }
    std::string said;
    char buf[256];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<std::size_t>(n));
    ::close(err[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(said.find("has not answered an ending signal for 10 seconds"), std::string::npos) << said;
}

} // namespace
