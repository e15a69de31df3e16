#include <gtest/gtest.h>

#include "records/errorbox.h"
#include "records/messages.h"

namespace {

using platform::makeLong;

TEST(ErrorBox, CaptionTextAndCode)
{
    auto device = [](unsigned code) { return code == 5 ? std::string("Input/output error") : std::string(); };
    const struct {
        const char* what;
        platform::MParam mp1, mp2;
        const char* caption;
        const char* text;
    } rows[] = {
        {"device text", makeLong(1, 0), makeLong(5, 0x40), "MCI Error: Unable to open adapter", "Input/output error"},
        {"unknown device code", makeLong(1, 0), makeLong(77, 0x40), "MCI Error: Unable to open adapter",
         "Unknown error code"},
        {"amplifier", makeLong(5, 0), makeLong(99, 0x40), "MCI Error: Unable to open amplifier", "Unknown error code"},
        {"string text", makeLong(3, 0), makeLong(4, 0x40), "Program not keeping up with fax input",
         "Reduce the load on system"},
        {"a folder named like a picture", makeLong(9, 21), makeLong(10, 0x40), "Unable to open the file",
         "DosOpen return code  21 (Is a directory)"},
        {"no memory", makeLong(18, 12), makeLong(19, 0x40), "Unable to set bitmap bits",
         "Return code from WinGetLastError  C (Cannot allocate memory)"},
        {"code 79", makeLong(6, 79), makeLong(7, 0x40), "Error reading bitmap", "File is not a bitmap 4F"},
    };
    for (const auto& r : rows) {
        const ErrorBox box = ComposeErrorBox(r.mp1, r.mp2, device);
        EXPECT_EQ(box.caption, r.caption) << r.what;
        EXPECT_EQ(box.text, r.text) << r.what;
        EXPECT_EQ(box.style, 0x40u) << r.what;
    }
}

TEST(ErrorBox, AStoredTextIsShownOnceAndWhole)
{
    const std::string text = "The folder /srv/fax/KORVEX cannot be used: it is a file, not a folder.";
    const std::uint16_t number = StoreErrorText(text);
    const auto mp1 = makeLong(9, number), mp2 = makeLong(kStoredText, 0x40);
    const ErrorBox box = ComposeErrorBox(mp1, mp2, {});
    EXPECT_EQ(box.caption, "Unable to open the file");
    EXPECT_EQ(box.text, text); // longer than the string table's 40 characters, no number after it
    EXPECT_EQ(box.style, 0x40u);
    EXPECT_EQ(ComposeErrorBox(mp1, mp2, {}).text, "");
}

TEST(Messages, NamesForDiagnostics)
{
    EXPECT_STREQ(MessageName(WM_SHOW_ERROR), "WM_SHOW_ERROR");
    EXPECT_STREQ(MessageName(CMD_PICTURE_END), "CMD_PICTURE_END");
    EXPECT_EQ(MessageName(4106), nullptr);
}

} // namespace
