#include "ui/ColourPalettes.h"

#include "perception/SuspiciousnessBarManager.h"
#include "perception/VisionCone.h"
#include "persistence/GameData.h"
#include "platform/object/World.h"
#include "platform/packages/ActionButton.h"
#include "platform/render/Renderers.h"
#include "platform/ui/Widgets.h"

namespace hp {

HP_REGISTER(SceneAccessibility) {}

namespace {
const Palette kPalettes[] = {
    // yellow, orange-red, red: the school's own look
    {{1.f, 0.85f, 0.3f, 1.f}, {1.f, 0.3f, 0.2f, 1.f}, {0.9f, 0.12f, 0.1f, 1.f}},
    // pale sky blue, amber, deep magenta: light, middle and dark, apart in hue for every kind of eye
    {{0.55f, 0.85f, 1.f, 1.f}, {0.95f, 0.6f, 0.f, 1.f}, {0.55f, 0.f, 0.45f, 1.f}},
};
static_assert(std::size(kPalettes) == static_cast<std::size_t>(ColourPalette::Count), "every palette has colours");

} // namespace

const Palette& PaletteOf(ColourPalette palette) {
    const auto i = static_cast<std::size_t>(palette);
    return kPalettes[i < std::size(kPalettes) ? i : 0];
}

std::shared_ptr<Material> SceneAccessibility::Coloured(const std::shared_ptr<Material>& shown, const Color& c) {
    if (!shown) return shown;
    // Back to the material the cone came with, then a copy of it in the palette's colour: the content's
    // own materials are shared by name and stay as the files say.
    std::shared_ptr<Material> original = shown;
    for (const auto& [copy, from] : copies_)
        if (copy == shown) original = from;
    for (const auto& [copy, from] : copies_)
        if (from == original && copy->color.r == c.r && copy->color.g == c.g && copy->color.b == c.b) return copy;
    auto copy = std::make_shared<Material>(*original);
    copy->color = Color(c.r, c.g, c.b, original->color.a);
    copies_.emplace_back(copy, original);
    return copy;
}

void SceneAccessibility::ApplyPalette(ColourPalette palette) {
    const Palette& p = PaletteOf(palette);
    // cones of the days not yet begun too: they are switched on later
    for (VisionCone* cone : world().FindObjectsOfType<VisionCone>(true)) {
        const bool two = cone->show_two_levels;
        cone->cone_material = Coloured(cone->cone_material, two ? p.alert : p.calm);
        if (MeshRenderer* r = cone->render.get()) r->materials = {cone->cone_material};
        if (two) {
            cone->cone_far_material = Coloured(cone->cone_far_material, p.calm);
            if (MeshRenderer* r = cone->render_far.get()) r->materials = {cone->cone_far_material};
        }
    }
    for (SuspiciousnessBarManager* meter : world().FindObjectsOfType<SuspiciousnessBarManager>(true))
        if (Slider* bar = meter->progressBar.get()) bar->fillColor = p.alarm;
    palette_ = palette;
}

void SceneAccessibility::ApplyHoldActions(bool hold) {
    for (ActionButton* button : world().FindObjectsOfType<ActionButton>(true))
        button->holdToAct = hold;
    holdActions_ = hold ? 1 : 0;
}

void SceneAccessibility::Start() {
    ApplyPalette(GameData::settings.palette);
    ApplyHoldActions(GameData::settings.holdActions);
}

void SceneAccessibility::Update() {
    if (GameData::settings.palette != palette_) ApplyPalette(GameData::settings.palette);
    if ((GameData::settings.holdActions ? 1 : 0) != holdActions_) ApplyHoldActions(GameData::settings.holdActions);
}

} // namespace hp
