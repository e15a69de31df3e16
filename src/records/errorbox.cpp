#include "records/errorbox.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "records/strings.h"

namespace {

struct StoredTexts {
    std::mutex mutex;
    std::map<std::uint16_t, std::string> texts;
    std::uint16_t next = 1;
};

StoredTexts& storedTexts()
{
    static StoredTexts s;
    return s;
}

std::string TakeErrorText(std::uint16_t number)
{
    StoredTexts& s = storedTexts();
    std::lock_guard lock(s.mutex);
    auto it = s.texts.find(number);
    if (it == s.texts.end())
        return {};
    std::string text = std::move(it->second);
    s.texts.erase(it);
    return text;
}

} // namespace

std::uint16_t StoreErrorText(std::string text)
{
    StoredTexts& s = storedTexts();
    std::lock_guard lock(s.mutex);
    // Numbers run 1..65535; a box never shown gives its number up after a full round.
    const std::uint16_t number = s.next;
    s.next = static_cast<std::uint16_t>(s.next == 0xFFFF ? 1 : s.next + 1);
    s.texts[number] = std::move(text);
    return number;
}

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
    } else if (platform::low16(mp2) == kStoredText) {
        box.text = TakeErrorText(platform::high16(mp1));
        box.style = platform::high16(mp2);
        return box;
    } else {
        box.text = LoadString(platform::low16(mp2), 40);
    }
    if (const unsigned extra = platform::high16(mp1); extra != 0) {
        // A return code of a file call is a decimal number; a last error, hexadecimal.
        char buf[200];
        std::snprintf(buf, sizeof buf, platform::low16(mp2) == IDS_DOSOPEN_RC ? "%s %u" : "%s %X", box.text.c_str(),
                      extra);
        box.text = buf;
        // These codes are the system's error numbers: the cause follows in words.
        if (platform::low16(mp2) == IDS_DOSOPEN_RC || platform::low16(mp2) == IDS_LAST_ERROR_RC)
            box.text += " (" + std::string(std::strerror(static_cast<int>(extra))) + ")";
    }
    box.style = platform::high16(mp2);
    return box;
}
