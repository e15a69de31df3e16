#include "records/faxdata.h"

std::mutex& ReceptionExclusion()
{
    static std::mutex m;
    return m;
}
