#include "run/receiversettings.h"

#include <cstdio>

#include "reception/frontend.h"

namespace {

constexpr const char* kSection = "Receiver";
FrontEnd storedFrontEnd = FrontEnd::kRobust;

void Unknown(const char* key, const std::string& value, const char* kept)
{
    std::fprintf(stderr, "korvanel: korvanel.ini: [%s] %s=%s is not understood; %s is used\n", kSection, key,
                 value.c_str(), kept);
}

} // namespace

void LoadReceiverSettings(const platform::Profile& profile)
{
    storedFrontEnd = FrontEnd::kRobust;
    if (const auto value = profile.text(kSection, "FrontEnd")) {
        if (!ParseFrontEnd(*value, storedFrontEnd))
            Unknown("FrontEnd", *value, "robust");
    }
    SetFrontEnd(storedFrontEnd);
    bool slant = true;
    if (const auto value = profile.text(kSection, "AutomaticSlant")) {
        if (*value == "0" || *value == "1")
            slant = *value == "1";
        else
            Unknown("AutomaticSlant", *value, "1");
    }
    SetAutomaticSlant(slant);
}

void OverrideFrontEnd(const std::string& name)
{
    FrontEnd frontEnd;
    if (ParseFrontEnd(name, frontEnd))
        SetFrontEnd(frontEnd);
}

void StoreReceiverSettings(platform::Profile& profile)
{
    profile.setText(kSection, "FrontEnd", FrontEndName(storedFrontEnd));
    profile.setText(kSection, "AutomaticSlant", AutomaticSlant() ? "1" : "0");
}
