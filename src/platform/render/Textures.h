#pragma once
// Procedural textures: every surface pattern of the game is painted from a recipe in
// content/art/textures.json (the format is in content/art/README.md); no image files ship with the game.
//
//   {"name": "Tiles_Floor", "pattern": "Tiles", "size": 128, "cells": [4, 4], "color": [...],
//    "accent": [...], "line": [...], "lineWidth": 0.05, "variation": 0.08, "noise": 0.06, "seed": 3}
//
// A material names its texture by recipe name ({"texture": "Tiles_Floor"}); the bank paints every
// recipe the first time one is asked for and keeps the images, so each is painted once a process. Every
// pattern tiles seamlessly, and painting is deterministic (noise from a generator seeded per recipe), so
// two runs paint the same bytes. The GPU copies carry mipmaps.

#include "platform/content/FieldCodec.h"
#include "platform/render/Material.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

enum class TexturePattern {
    Tiles,   ///< square tiles in a grid, grout lines between them
    Planks,  ///< boards along u with grain and staggered joints
    Plaster, ///< painted wall: soft blotches and a fine stipple
    Brick,   ///< running bond, mortar between
    Grass,   ///< blades over a mottled ground
    Asphalt, ///< dark grain with light chips
    Metal,   ///< brushed streaks along u
    Fabric,  ///< a fine weave
};

struct TextureRecipe {
    std::string name;
    TexturePattern pattern = TexturePattern::Plaster;
    int size = 128;                        ///< pixels each way, a power of two, 8..1024
    int cellsX = 4, cellsY = 4;            ///< tiles, boards or bricks across and down the image, 1..64
    Color color{0.8f, 0.8f, 0.8f, 1.f};   ///< the main surface
    Color accent{0.6f, 0.6f, 0.6f, 1.f};  ///< second colour: other tiles, grain, blades, chips
    Color line{0.5f, 0.5f, 0.5f, 1.f};    ///< grout, mortar, joints
    float lineWidth = 0.05f;               ///< of a cell, 0..0.5
    float variation = 0.05f;               ///< how far cells differ in brightness, 0..1
    float noise = 0.05f;                   ///< fine grain, 0..1
    std::uint32_t seed = 1;
};

class ProceduralTextures {
public:
    /// The recipes of a textures file (parsed JSON; `file` names it in errors). Throws ContentError whose
    /// message names the file, the texture and the field at fault.
    static std::vector<TextureRecipe> ParseRecipes(const Json& root, const std::string& file);
    /// Paints a recipe into an image named after it.
    static std::shared_ptr<Texture> Paint(const TextureRecipe& recipe);

    /// Paints <contentRoot>/art/textures.json into the bank. Once per content root: later calls return at
    /// once with the first call's answer. False, with the error in the log and in bankError(), when the
    /// file cannot be used.
    static bool LoadBank(const std::string& contentRoot);
    static const std::string& bankError();
    /// The painted texture of that name, loading the bank of ContentRoot() first if need be; null when
    /// there is no such recipe.
    static std::shared_ptr<Texture> Find(std::string_view name);
    /// The names of the bank's recipes, in file order.
    static std::vector<std::string> Names();
    /// Material names that are meant to stay a flat colour (<contentRoot>/art/flat_colours.json): marks,
    /// effects, eyes, glass. Empty when the file is missing.
    static const std::vector<std::string>& FlatColourMaterials();
};

} // namespace hp
