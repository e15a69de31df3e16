#include "reception/frontend.h"

#include <atomic>

namespace {

std::atomic<FrontEnd> gFrontEnd{FrontEnd::kRobust};
std::atomic<bool> gAutomaticSlant{true};

} // namespace

FrontEnd CurrentFrontEnd()
{
    return gFrontEnd.load(std::memory_order_relaxed);
}

void SetFrontEnd(FrontEnd frontEnd)
{
    gFrontEnd.store(frontEnd, std::memory_order_relaxed);
}

const char* FrontEndName(FrontEnd frontEnd)
{
    return frontEnd == FrontEnd::kPlain ? "plain" : "robust";
}

bool ParseFrontEnd(std::string_view text, FrontEnd& frontEnd)
{
    if (text == "robust")
        frontEnd = FrontEnd::kRobust;
    else if (text == "plain")
        frontEnd = FrontEnd::kPlain;
    else
        return false;
    return true;
}

bool AutomaticSlant()
{
    return gAutomaticSlant.load(std::memory_order_relaxed);
}

void SetAutomaticSlant(bool on)
{
    gAutomaticSlant.store(on, std::memory_order_relaxed);
}
