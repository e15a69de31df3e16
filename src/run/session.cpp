#include "run/session.h"

#include <atomic>

Session& CurrentSession()
{
    static Session s;
    return s;
}

namespace {
std::atomic<bool> runFailed{false};
} // namespace

void NoteRunFailure()
{
    runFailed = true;
}

bool RunFailed()
{
    return runFailed;
}
