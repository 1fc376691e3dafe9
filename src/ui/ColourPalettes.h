#pragma once
// The colours that tell the player how close she is to being caught, in the palette the settings choose:
// calm (a watcher's far cone), alert (its near cone, where a crime is seen at once) and alarm (the
// suspicion meter). The colour-safe palette keeps the three apart for players with any common colour
// blindness (protanopia, deuteranopia, tritanopia), by lightness as well as by hue.
//
// SceneAccessibility applies the settings that change how a scene plays and looks: the palette to every
// vision cone and suspicion meter there, and held actions to its action buttons (ActionButton.h), on its
// first frame and again whenever the settings change (the settings panel of the pause menu).

#include "persistence/PlayerSettings.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/render/Material.h"

#include <memory>
#include <utility>
#include <vector>

namespace hp {

struct Palette {
    Color calm, alert, alarm; ///< opaque; the cones keep their own transparency
};

const Palette& PaletteOf(ColourPalette palette);

class SceneAccessibility : public Component {
    HP_COMPONENT(SceneAccessibility)
public:
    /// Colours every cone and meter of the scene as `palette` says.
    void ApplyPalette(ColourPalette palette);
    /// Every action button of the scene acts on holds or on taps.
    void ApplyHoldActions(bool hold);

    void Start() override;
    void Update() override;

private:
    /// `shown` (a cone's material, or a copy made here) as a copy of its original in colour `c`.
    std::shared_ptr<Material> Coloured(const std::shared_ptr<Material>& shown, const Color& c);

    ColourPalette palette_ = ColourPalette::Count;
    std::vector<std::pair<std::shared_ptr<Material>, std::shared_ptr<Material>>> copies_; ///< (copy, original)
    int holdActions_ = -1; ///< as applied: 0 taps, 1 holds, -1 not yet
};

} // namespace hp
