#pragma once
// PlayerSettings: how the player likes to play, apart from her progress: the follow camera's distance and
// heading, the size of the interface, the colours of cones and suspicion, captions for sounds, and whether
// actions are held or toggled. Kept in settings.json in the data folder, beside the save but not in it
// (as the keys are, Keymap.h), so a damaged or missing file never costs progress:
//
//   { "cameraDistance": 15, "cameraYaw": 0, "uiScale": 100, "palette": "Standard", "captions": false,
//     "holdActions": false }
//
// A value the file leaves out keeps its default; one out of its range is brought into it; a name it does
// not know is passed over (a later game's setting). A file that is
// not such an object, has a value of the wrong kind or names an unknown palette is damaged: the defaults
// are used as a whole and the file is left as it is until the next save of the settings.

#include <cstddef>
#include <string>
#include <string_view>

namespace hp {

/// The colours of the vision cones and the suspicion meter (calm, alert, alarm).
enum class ColourPalette {
    Standard,   ///< yellow, orange, red
    ColourSafe, ///< told apart under every common colour blindness: pale blue, amber, magenta
    Count
};

struct PlayerSettings {
    static constexpr std::string_view kFileName = "settings.json";
    static constexpr std::size_t kMaxFileBytes = 16 * 1024;

    static constexpr float kMinCameraDistance = 8.f;  ///< metres
    static constexpr float kMaxCameraDistance = 26.f; ///< metres
    static constexpr float kCameraTurnStep = 45.f;    ///< degrees
    static constexpr int kMinUiScale = 100;           ///< percent
    static constexpr int kMaxUiScale = 200;           ///< percent

    float cameraDistance = 15.f; ///< from the player's look point, metres, kMin..kMaxCameraDistance
    float cameraYaw = 0.f;       ///< heading of the view, degrees 0..360, a whole number of turn steps
    int uiScale = 100;           ///< the interface's size, percent, kMin..kMaxUiScale
    ColourPalette palette = ColourPalette::Standard;
    bool captions = false;      ///< the game's sounds are written on the screen as they play
    bool holdActions = false;   ///< an action runs while its button is held and breaks off when let go

    /// The palette's name in the file ("Standard", "ColourSafe"); empty for Count.
    static std::string_view PaletteName(ColourPalette palette);

    /// Brings every value into its range.
    void Clamp();

    std::string ToJson() const;
    /// Reads a file's text; false, with `why` set and these settings unchanged, when it is damaged.
    bool FromJson(std::string_view text, std::string& why);

    /// The settings of the file at `path`: the defaults when it is missing, or damaged (with a warning).
    static PlayerSettings Load(const std::string& path);
    bool Save(const std::string& path, std::string& why) const;
    /// The file in the data folder.
    static std::string Path();

    bool operator==(const PlayerSettings&) const = default;
};

} // namespace hp
