#include "platform/console.h"

#include <cstdio>
#include <mutex>

namespace platform::console {

namespace {

std::mutex streamsMutex;
bool progressShown = false;
bool outputBroken = false;

// Takes the progress line away so the next text starts on a clean line
// (standard output and standard error may share one terminal).
void clearProgressLocked()
{
    if (progressShown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        progressShown = false;
    }
}

} // namespace

void message(const std::string& text)
{
    std::lock_guard lock(streamsMutex);
    clearProgressLocked();
    std::fprintf(stderr, "korvanel: %s\n", text.c_str());
    std::fflush(stderr);
}

void result(const std::string& line)
{
    std::lock_guard lock(streamsMutex);
    clearProgressLocked();
    if (outputBroken)
        return;
    std::fprintf(stdout, "%s\n", line.c_str());
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // Its reader has gone (SIGPIPE is ignored): said once, the run goes on.
        outputBroken = true;
        std::fprintf(stderr,
                     "korvanel: Standard output cannot be written (its reader has gone?): the paths of the pictures "
                     "saved are no longer given there; reception and saving go on\n");
        std::fflush(stderr);
    }
}

void progress(const std::string& text)
{
    std::lock_guard lock(streamsMutex);
    if (text.empty()) {
        clearProgressLocked();
        return;
    }
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    std::fflush(stderr);
    progressShown = true;
}

} // namespace platform::console
