/*
 * Turns the settings into JSON text and back, and keeps that text in a small file. Load starts
 * from the defaults and hands the file's text to FromJson, which fills a copy, clamps it and only
 * then replaces the object, so a refused text changes nothing. Save writes what ToJson returns and
 * does not clamp first.
 */
#include "persistence/PlayerSettings.h"

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/SmallFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace hp {

namespace {
// Indexed by the enum's value when writing and searched for that index when reading, so the order
// must follow ColourPalette. The assertion below checks the count, not the order.
constexpr std::string_view kPaletteNames[] = {"Standard", "ColourSafe"};
static_assert(std::size(kPaletteNames) == static_cast<std::size_t>(ColourPalette::Count), "every palette has a name");
} // namespace

std::string_view PlayerSettings::PaletteName(ColourPalette palette) {
    return palette == ColourPalette::Count ? std::string_view() : kPaletteNames[static_cast<std::size_t>(palette)];
}

void PlayerSettings::Clamp() {
    // std::clamp would let NaN through, since every comparison with it is false. An infinite
    // distance also goes to the default, not to the nearer limit.
    if (!std::isfinite(cameraDistance)) cameraDistance = PlayerSettings{}.cameraDistance;
    cameraDistance = std::clamp(cameraDistance, kMinCameraDistance, kMaxCameraDistance);
    // whole steps round the circle, so the keys always bring the view back to where it started
    if (!std::isfinite(cameraYaw)) cameraYaw = 0.f;
    // For example, 350 / 45 is about 7.8, rounds to 8, gives 360 and wraps to 0.
    cameraYaw = std::fmod(std::round(cameraYaw / kCameraTurnStep) * kCameraTurnStep, 360.f);
    // fmod keeps the sign of its input: -50 rounds to -45 and becomes 315 here.
    if (cameraYaw < 0.f) cameraYaw += 360.f;
    uiScale = std::clamp(uiScale, kMinUiScale, kMaxUiScale);
}

std::string PlayerSettings::ToJson() const {
    // The ordered type keeps the keys in this order; the plain json type would sort them by name.
    nlohmann::ordered_json out = {{"cameraDistance", cameraDistance}, {"cameraYaw", cameraYaw},
                                  {"uiScale", uiScale},               {"palette", std::string(PaletteName(palette))},
                                  {"captions", captions},             {"holdActions", holdActions}};
    return out.dump(2) + "\n";
}

bool PlayerSettings::FromJson(std::string_view text, std::string& why) {
    // With exceptions turned off, a syntax error comes back as a discarded value.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        why = "it is not JSON";
        return false;
    }
    if (!json.is_object()) {
        why = "it is not an object of settings";
        return false;
    }
    // Starting from the present values is what lets a key the text leaves out keep its setting.
    PlayerSettings read = *this;
    for (const auto& [name, value] : json.items()) {
        const std::string& key = name; // the web build's clang 14 lets no lambda capture a structured binding
        auto wrong = [&](const char* kind) {
            why = "\"" + key + "\" is not " + kind;
            return false;
        };
        if (name == "cameraDistance" || name == "cameraYaw") {
            if (!value.is_number()) return wrong("a number");
            (name == "cameraDistance" ? read.cameraDistance : read.cameraYaw) = value.get<float>();
        } else if (name == "uiScale") {
            if (!value.is_number()) return wrong("a number");
            // Bounded before rounding so that a huge number cannot overflow the conversion to int:
            // 1e9 becomes 1000000 here and 200 in Clamp.
            read.uiScale = static_cast<int>(std::lround(std::clamp(value.get<double>(), -1e6, 1e6)));
        } else if (name == "palette") {
            const auto* found = value.is_string()
                                    ? std::find(std::begin(kPaletteNames), std::end(kPaletteNames), value.get<std::string>())
                                    : std::end(kPaletteNames);
            if (found == std::end(kPaletteNames)) return wrong("a palette (\"Standard\", \"ColourSafe\")");
            read.palette = static_cast<ColourPalette>(found - std::begin(kPaletteNames));
        } else if (name == "captions" || name == "holdActions") {
            if (!value.is_boolean()) return wrong("true or false");
            (name == "captions" ? read.captions : read.holdActions) = value.get<bool>();
        } // other names are settings of a later game: left to it
    }
    // Numbers out of range are corrected, not refused: a distance of 40 is stored as 26.
    read.Clamp();
    *this = read;
    return true;
}

PlayerSettings PlayerSettings::Load(const std::string& path) {
    PlayerSettings settings;
    std::string text, why;
    switch (ReadSmallFile(path, kMaxFileBytes, text, why)) {
    case SmallFileRead::Missing: break; // a first start: nothing chosen yet, nothing to say
    case SmallFileRead::Whole:
        // Text that was read whole but that FromJson refuses ends in the same warning as a damaged
        // file, with the reason FromJson gave.
        if (settings.FromJson(text, why)) break;
        [[fallthrough]];
    case SmallFileRead::Damaged:
        settings = PlayerSettings();
        Log::Warning("settings: " + path + " is damaged (" + why + "); the default settings, the file is left as it is");
        break;
    }
    return settings;
}

bool PlayerSettings::Save(const std::string& path, std::string& why) const { return WriteSmallFile(path, ToJson(), why); }

std::string PlayerSettings::Path() { return Application::persistentDataPath() + "/" + std::string(kFileName); }

} // namespace hp
