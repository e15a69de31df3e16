#include "station/rigclient.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace station;
using namespace std::chrono_literals;

namespace {

// A TCP port nobody listens on now.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// hamlib's rigctld with its dummy rig, on a port of the test's own.
class Rigctld {
public:
    explicit Rigctld(int port)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string p = std::to_string(port);
            ::execlp("rigctld", "rigctld", "-m", "1", "-T", "127.0.0.1", "-t", p.c_str(), nullptr);
            ::_exit(127);
        }
    }
    ~Rigctld()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_;
};

bool HaveRigctld()
{
    return ::system("command -v rigctld >/dev/null 2>&1") == 0;
}

// The reports of a client, waited for by the test.
struct Reports {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> lines;

    RigClient::Report sink()
    {
        return [this](const std::string& line) {
            std::lock_guard lock(m);
            lines.push_back(line);
            cv.notify_all();
        };
    }
    bool waitFor(std::size_t n, std::chrono::seconds timeout)
    {
        std::unique_lock lock(m);
        return cv.wait_for(lock, timeout, [&] { return lines.size() >= n; });
    }
};

TEST(RigClient, SetsTheDialOfRigctldAndReadsItBack)
{
    if (!HaveRigctld())
        GTEST_SKIP() << "rigctld is not installed (scripts/setup.sh installs libhamlib-utils)";
    const int port = FreePort();
    Rigctld rig(port);
    Reports reports;
    // Until rigctld listens the client retries every second.
    RigClient client("127.0.0.1", std::to_string(port), reports.sink(), 1);
    client.tune(7878100);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (client.tunesDone() < 1 && std::chrono::steady_clock::now() < deadline)
        reports.waitFor(reports.lines.size() + 1, 1s);
    ASSERT_EQ(client.tunesDone(), 1u);
    EXPECT_EQ(client.readBackHz(), 7878100);
    client.tune(12750000);
    while (client.tunesDone() < 2 && std::chrono::steady_clock::now() < deadline)
        reports.waitFor(reports.lines.size() + 1, 1s);
    EXPECT_EQ(client.readBackHz(), 12750000);
    std::lock_guard lock(reports.m);
    EXPECT_NE(reports.lines.back().find("dial set to 12750000 Hz, upper sideband; reads back 12750000 Hz"),
              std::string::npos)
        << reports.lines.back();
}

TEST(RigClient, ARigThatDoesNotAnswerIsToldOnceAndTriedAgain)
{
    if (!HaveRigctld())
        GTEST_SKIP() << "rigctld is not installed (scripts/setup.sh installs libhamlib-utils)";
    const int port = FreePort();
    Reports reports;
    RigClient client("127.0.0.1", std::to_string(port), reports.sink(), 1);
    const auto asked = std::chrono::steady_clock::now();
    client.tune(3853100);
    ASSERT_TRUE(reports.waitFor(1, 10s));
    // tune() never waits for the rig.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    {
        std::lock_guard lock(reports.m);
        EXPECT_NE(reports.lines[0].find("The rig at 127.0.0.1:" + std::to_string(port) + " does not answer"),
                  std::string::npos)
            << reports.lines[0];
        EXPECT_NE(reports.lines[0].find("reception goes on"), std::string::npos);
    }
    // Retries say nothing more; the rig coming up is told.
    Rigctld rig(port);
    ASSERT_TRUE(reports.waitFor(2, 20s));
    std::lock_guard lock(reports.m);
    EXPECT_NE(reports.lines[1].find("answers again: dial set to 3853100 Hz"), std::string::npos) << reports.lines[1];
    EXPECT_EQ(client.readBackHz(), 3853100);
}

TEST(RigClient, AddressesOfTheCommandLine)
{
    struct Case {
        const char* text;
        const char* host; // nullptr: refused
        const char* port;
    } cases[] = {
        {"localhost:4532", "localhost", "4532"},
        {"[::1]:4532", "::1", "4532"},
        {"192.168.1.5:7356", "192.168.1.5", "7356"},
        {"localhost", nullptr, nullptr},
        {":4532", nullptr, nullptr},
        {"localhost:", nullptr, nullptr},
        {"localhost:70000", nullptr, nullptr},
        {"localhost:ab", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::string host, port, error;
        const bool ok = ParseRigAddress(c.text, host, port, error);
        EXPECT_EQ(ok, c.host != nullptr) << c.text;
        if (ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        } else {
            EXPECT_NE(error.find("--rig"), std::string::npos) << error;
        }
    }
}

} // namespace
