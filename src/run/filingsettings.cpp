#include "run/filingsettings.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "picture/saveformat.h"

namespace {

constexpr const char* kSection = "Receiver";

struct Stored {
    SaveFormat format = SaveFormat::kBmp;
    std::optional<int> rejectBelow;
};
Stored stored;
std::optional<int> runRejectBelow;
std::mutex guard;

void Unknown(const char* key, const std::string& value, const char* kept)
{
    std::fprintf(stderr, "korvanel: korvanel.ini: [%s] %s=%s is not understood; %s is used\n", kSection, key,
                 value.c_str(), kept);
}

} // namespace

void LoadFilingSettings(const platform::Profile& profile)
{
    std::lock_guard lock(guard);
    stored = Stored{};
    if (const auto value = profile.text(kSection, "SaveFormat")) {
        if (const auto f = ParseSaveFormat(*value))
            stored.format = *f;
        else
            Unknown("SaveFormat", *value, "bmp");
    }
    if (const auto value = profile.text(kSection, "RejectBelow"); value && !value->empty()) {
        char* end = nullptr;
        const long v = std::strtol(value->c_str(), &end, 10);
        if (*end == '\0' && v >= 0 && v <= 100)
            stored.rejectBelow = static_cast<int>(v);
        else
            Unknown("RejectBelow", *value, "no limit");
    }
    runRejectBelow = stored.rejectBelow;
    SetReceivedSaveFormat(stored.format);
}

void StoreFilingSettings(platform::Profile& profile)
{
    std::lock_guard lock(guard);
    profile.setText(kSection, "SaveFormat", SaveFormatName(stored.format));
    profile.setText(kSection, "RejectBelow", stored.rejectBelow ? std::to_string(*stored.rejectBelow) : "");
}

void OverrideFiling(const std::string& saveFormat, std::optional<int> rejectBelow)
{
    std::lock_guard lock(guard);
    if (const auto f = ParseSaveFormat(saveFormat))
        SetReceivedSaveFormat(*f);
    if (rejectBelow)
        runRejectBelow = rejectBelow;
}

catalogue::FilingSettings CurrentFilingSettings()
{
    std::lock_guard lock(guard);
    return {runRejectBelow};
}
