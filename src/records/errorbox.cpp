#include "records/errorbox.h"

#include <cstdio>

#include "records/strings.h"

ErrorBox ComposeErrorBox(platform::MParam mp1, platform::MParam mp2,
                         const std::function<std::string(unsigned)>& deviceText)
{
    ErrorBox box;
    box.caption = LoadString(platform::low16(mp1), 40);
    if (box.caption.rfind("MCI", 0) == 0) {
        box.text = deviceText ? deviceText(platform::low16(mp2)) : std::string();
        if (box.text.size() > 127)
            box.text.resize(127);
        if (box.text.empty())
            box.text = LoadString(IDS_UNKNOWN_ERROR, 40);
    } else {
        box.text = LoadString(platform::low16(mp2), 40);
    }
    if (const unsigned extra = platform::high16(mp1); extra != 0) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s %X", box.text.c_str(), extra);
        box.text = buf;
    }
    box.style = platform::high16(mp2);
    return box;
}
