#include "station/rigclient.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace station {

namespace {

constexpr int kAnswerMs = 3000; // a rig that takes longer has not answered

// A connected socket to host:port, or -1 with `why`. Connecting and
// answering wait at most kAnswerMs, and give up early when `wake` is readable.
class Line {
public:
    Line(const std::string& host, const std::string& port, int wake, std::string& why) : wake_(wake)
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
            why = gai_strerror(rc);
            return;
        }
        for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
            fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd_ < 0)
                continue;
            if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
                why = std::strerror(errno);
                close();
                continue;
            }
            int err = 0;
            socklen_t len = sizeof err;
            if (!wait(POLLOUT, why) || ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
                if (err != 0)
                    why = std::strerror(err);
                close();
            }
        }
        ::freeaddrinfo(found);
    }
    ~Line() { close(); }
    bool open() const { return fd_ >= 0; }

    // Sends one command and returns its first answer line.
    bool ask(const std::string& command, std::string& answer, std::string& why)
    {
        const std::string line = command + "\n";
        for (std::size_t sent = 0; sent < line.size();) {
            if (!wait(POLLOUT, why))
                return false;
            const ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                why = std::strerror(errno);
                return false;
            }
            if (n > 0)
                sent += static_cast<std::size_t>(n);
        }
        for (;;) {
            if (const std::size_t nl = pending_.find('\n'); nl != std::string::npos) {
                answer = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return true;
            }
            if (!wait(POLLIN, why))
                return false;
            char buf[256];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n == 0) {
                why = "the connection was closed";
                return false;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                why = std::strerror(errno);
                return false;
            }
            if (n > 0)
                pending_.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    bool wait(short events, std::string& why)
    {
        pollfd p[2] = {{fd_, events, 0}, {wake_, POLLIN, 0}};
        const int n = ::poll(p, 2, kAnswerMs);
        if (n == 0)
            why = "no answer within " + std::to_string(kAnswerMs / 1000) + " s";
        else if (n < 0)
            why = std::strerror(errno);
        else if (p[1].revents)
            why = "stopped";
        else
            return true;
        return false;
    }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    int wake_;
    std::string pending_;
};

// "RPRT 0" is success; "RPRT -n" a refusal with hamlib's error number.
bool Accepted(const std::string& answer, const std::string& command, std::string& why)
{
    if (answer.rfind("RPRT ", 0) == 0 && std::atoi(answer.c_str() + 5) == 0)
        return true;
    why = "\"" + command + "\" was answered \"" + answer + "\"";
    return false;
}

} // namespace

bool ParseRigAddress(const std::string& text, std::string& host, std::string& port, std::string& error)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        error = "--rig " + text + ": give the rig as HOST:PORT, e.g. --rig localhost:4532 (rigctld)";
        return false;
    }
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    char* end = nullptr;
    const long n = std::strtol(port.c_str(), &end, 10);
    if (*end != '\0' || n < 1 || n > 65535) {
        error = "--rig " + text + ": the port is a number from 1 to 65535 (rigctld listens on 4532)";
        return false;
    }
    return true;
}

RigClient::RigClient(std::string host, std::string port, Report report, int retrySeconds)
    : host_(std::move(host)), port_(std::move(port)), retrySeconds_(retrySeconds), report_(std::move(report))
{
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe_[0] = wakePipe_[1] = -1;
    thread_ = std::thread([this] { run(); });
}

RigClient::~RigClient()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (wakePipe_[1] >= 0)
        (void)!::write(wakePipe_[1], "x", 1);
    thread_.join();
    for (int fd : wakePipe_)
        if (fd >= 0)
            ::close(fd);
}

void RigClient::tune(long long hz)
{
    {
        std::lock_guard lock(mutex_);
        wanted_ = hz;
    }
    wake_.notify_all();
}

void RigClient::run()
{
    const std::string where = host_ + ":" + port_;
    bool silent = false; // the rig's failure was told; say nothing until it answers
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || wanted_ != 0; });
        if (stop_)
            return;
        const long long hz = wanted_;
        lock.unlock();
        const std::string why = attempt(hz);
        lock.lock();
        if (stop_)
            return;
        if (why.empty()) {
            if (wanted_ == hz)
                wanted_ = 0;
            ++done_;
            const std::string prefix = silent ? "The rig at " + where + " answers again: " : "Rig " + where + ": ";
            silent = false;
            lock.unlock();
            report_(prefix + "dial set to " + std::to_string(hz) + " Hz, upper sideband; reads back " +
                    std::to_string(readBack_.load()) + " Hz");
            lock.lock();
            continue;
        }
        if (!silent) {
            silent = true;
            lock.unlock();
            report_("The rig at " + where + " does not answer (" + why + "): reception goes on where the radio is; " +
                    "trying again every " + std::to_string(retrySeconds_) + " s");
            lock.lock();
        }
        // A new request or the end cuts the wait short.
        wake_.wait_for(lock, std::chrono::seconds(retrySeconds_), [&] { return stop_ || wanted_ != hz; });
    }
}

std::string RigClient::attempt(long long hz)
{
    std::string why;
    Line line(host_, port_, wakePipe_[0], why);
    if (!line.open())
        return why.empty() ? "cannot connect" : why;
    std::string answer;
    const std::string set = "F " + std::to_string(hz);
    if (!line.ask(set, answer, why) || !Accepted(answer, set, why))
        return why;
    if (!line.ask("M USB 0", answer, why) || !Accepted(answer, "M USB 0", why))
        return why;
    if (!line.ask("f", answer, why))
        return why;
    char* end = nullptr;
    const double got = std::strtod(answer.c_str(), &end);
    if (end == answer.c_str())
        return "the frequency read back was \"" + answer + "\"";
    readBack_ = static_cast<long long>(got);
    return {};
}

} // namespace station
