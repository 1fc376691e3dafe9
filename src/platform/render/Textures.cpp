/*
 * Turns texture recipes read from JSON into RGBA images computed on the CPU, and keeps the results
 * in one process-wide bank for lookup by name. Loading parses and checks the recipes first, then
 * paints each one pixel by pixel, choosing a pattern function that builds its colour from seeded
 * noise, so the same recipe gives the same image again. Lookups load the bank on demand for the
 * current content root, and a change of root makes them load again. A failed load is remembered
 * with its error text and leaves the bank without textures.
 */
#include "platform/render/Textures.h"

#include "platform/app/Log.h"
#include "platform/content/ContentFiles.h"
#include "platform/content/Template.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace hp {

HP_ENUM(TexturePattern, {"Tiles", static_cast<int>(TexturePattern::Tiles)},
        {"Planks", static_cast<int>(TexturePattern::Planks)},
        {"Plaster", static_cast<int>(TexturePattern::Plaster)},
        {"Brick", static_cast<int>(TexturePattern::Brick)}, {"Grass", static_cast<int>(TexturePattern::Grass)},
        {"Asphalt", static_cast<int>(TexturePattern::Asphalt)},
        {"Metal", static_cast<int>(TexturePattern::Metal)}, {"Fabric", static_cast<int>(TexturePattern::Fabric)});

namespace {

// --- noise ---

std::uint32_t Hash(std::uint32_t x) {
    // Shifts and multiplications mix the bits so that neighbouring inputs give unrelated outputs.
    // The arithmetic is unsigned, so overflow wraps by definition and the result is the same on
    // every platform.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

/// 0..1 for a lattice point; the lattice wraps at `period` so that the image tiles.
float Lattice(int x, int y, int period, std::uint32_t seed) {
    // The second modulo brings negative coordinates into range: with period 4, x = -1 gives -1,
    // then 3, then 3. The period must be at least 1.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    // Only the low 24 bits are kept because a float holds every integer up to 16777215 exactly.
    // Both 0 and 1 can come out, which matters to callers that compare against a threshold.
    return static_cast<float>(Hash(static_cast<std::uint32_t>(x) * 73856093U ^
                                   static_cast<std::uint32_t>(y) * 19349663U ^ Hash(seed)) &
                              0xffffffU) /
           16777215.f;
}

// Eases 0..1 with zero slope at both ends (0.5 stays 0.5), so noise blended with it shows no
// creases at the cell borders.
float Smooth(float t) { return t * t * (3.f - 2.f * t); }

/// Value noise at (u, v) in 0..1 over the image, `period` cells across, wrapping.
float ValueNoise(float u, float v, int period, std::uint32_t seed) {
    const float x = u * period, y = v * period;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    // Inside the cell the fractions run 0 to 1. The four corner values are then blended along x on
    // both edges and along y between them.
    const float fx = Smooth(x - x0), fy = Smooth(y - y0);
    const float a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
    const float c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

/// Three octaves, 0..1.
float Fractal(float u, float v, int period, std::uint32_t seed) {
    // The weights add up to 1, which keeps the sum in 0..1. Each octave doubles the period, so it
    // still wraps at the image edge, and takes its own seed so the layers don't line up.
    return (ValueNoise(u, v, period, seed) * 0.57f + ValueNoise(u, v, period * 2, seed + 1) * 0.29f +
            ValueNoise(u, v, period * 4, seed + 2) * 0.14f);
}

// The clamp lets the patterns pass weights below 0 or above 1: they simply settle on the first or
// second colour.
Color Mix(const Color& a, const Color& b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }
// Scales the colour but not its alpha. The result may exceed 1; Paint clamps it when it writes the
// bytes.
Color Shade(const Color& c, float k) { return Color(Vector3(c) * k, c.a); }

/// How far inside a cell's border a point lies, 0 on the line's middle; `width` is the line's half-width in
/// cell units. Returns 0..1 with 1 clear of the line.
float Clear(float fx, float fy, float width) {
    // Distance to the nearest of the cell's four borders, at most 0.5 in the middle.
    const float d = std::min({fx, 1.f - fx, fy, 1.f - fy});
    if (width <= 0.f) return 1.f;
    // A soft edge centred on the line's half-width: for width 0.02 the result is about 0 at
    // distance 0.014, 0.5 at 0.02 and 1 from 0.026 on.
    return std::clamp((d - width) / (width * 0.6f + 1e-4f) + 0.5f, 0.f, 1.f);
}

// --- the patterns: each gives the colour at (u, v) in 0..1 ---

Color PaintTiles(const TextureRecipe& r, float u, float v) {
    const float x = u * r.cellsX, y = v * r.cellsY;
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    // The period is the larger cell count, so no two tiles of the image share a lattice point.
    const float k = Lattice(cx, cy, std::max(r.cellsX, r.cellsY), r.seed);
    // A checker of the two colours, each tile a little brighter or darker than its neighbours.
    Color tile = ((cx + cy) % 2 == 0) ? r.color : r.accent;
    // Brightness varies by plus or minus `variation`: 0.1 gives factors from 0.9 to 1.1.
    tile = Shade(tile, 1.f + (k - 0.5f) * 2.f * r.variation);
    const float grain = Fractal(u, v, 16, r.seed + 7) - 0.5f;
    tile = Shade(tile, 1.f + grain * r.noise * 2.f);
    // Each of two neighbouring tiles draws half of the line between them, hence half the line
    // width here.
    return Mix(r.line, tile, Clear(x - cx, y - cy, r.lineWidth * 0.5f));
}

Color PaintPlanks(const TextureRecipe& r, float u, float v) {
    const float y = v * r.cellsY;
    const int row = static_cast<int>(y);
    // Joints stagger from board to board.
    const float shift = Lattice(row, 0, r.cellsY, r.seed);
    // The shift moves a row by up to its full count of boards. With 2 cells, shift 0.75 and u =
    // 0.9, x is 1.8 + 1.5 = 3.3, which is board 3 at 0.3 of its length.
    const float x = u * r.cellsX + shift * r.cellsX;
    const int board = static_cast<int>(std::floor(x));
    // Shifted board numbers run up to twice cellsX, so the period is doubled to keep boards of one
    // row from sharing a tone.
    const float k = Lattice(board, row, std::max(r.cellsX, r.cellsY) * 2, r.seed + 3);
    const float fy = y - row, fx = x - board;
    // Grain: stretched noise along the board, with rings.
    const float stretched = ValueNoise(u * 0.25f + shift, v, r.cellsY * 6, r.seed + 11);
    // Across one board the sine runs through four and a half waves; the noise term bends them so
    // the rings look uneven.
    const float rings = 0.5f + 0.5f * std::sin((fy * 9.f + stretched * 6.f) * 3.14159f);
    // The ring weight stays below 0.55 and the board's own tone shifts it: variation 0.1 adds
    // between -0.2 and 0.2.
    Color wood = Mix(r.color, r.accent, rings * 0.55f + (k - 0.5f) * r.variation * 4.f);
    wood = Shade(wood, 1.f + (Fractal(u, v, 32, r.seed + 5) - 0.5f) * r.noise * 2.f);
    // The factor 40 makes the joint's edge fade over 1/40 of the board's height.
    const float side = std::clamp((std::min(fy, 1.f - fy) - r.lineWidth * 0.5f) * 40.f, 0.f, 1.f);
    // A cell is 1/cellsX wide and 1/cellsY high, so this ratio turns a distance along the board
    // into board heights. With 2 by 8 cells, 0.01 of the length counts as 0.04, and the fade is as
    // sharp as on the long sides.
    const float end = std::clamp((std::min(fx, 1.f - fx) * r.cellsY / r.cellsX - r.lineWidth * 0.25f) * 40.f,
                                 0.f, 1.f);
    // The smaller value wins, so a point on either kind of joint takes the line colour.
    return Mix(r.line, wood, std::min(side, end));
}

Color PaintPlaster(const TextureRecipe& r, float u, float v) {
    const float blotch = Fractal(u, v, std::max(2, r.cellsX), r.seed);
    // Blotch values up to 0.3 keep the plain colour; above that the accent comes in, for example
    // 0.3 of it at blotch 0.8 with variation 0.1.
    Color c = Mix(r.color, r.accent, (blotch - 0.3f) * r.variation * 6.f);
    // Paint samples pixel centres, so u * size truncates to the pixel's own column and each pixel
    // gets one random value.
    const float stipple = Lattice(static_cast<int>(u * r.size), static_cast<int>(v * r.size), r.size, r.seed + 9);
    return Shade(c, 1.f + (stipple - 0.5f) * r.noise);
}

Color PaintBrick(const TextureRecipe& r, float u, float v) {
    const float y = v * r.cellsY;
    const int row = static_cast<int>(y);
    // Odd rows move by half a brick, which gives the running bond.
    const float x = u * r.cellsX + (row % 2) * 0.5f;
    const int col = static_cast<int>(std::floor(x));
    const float k = Lattice(col, row, std::max(r.cellsX, r.cellsY) * 2, r.seed);
    Color brick = Mix(r.color, r.accent, k * r.variation * 4.f);
    brick = Shade(brick, 1.f + (Fractal(u, v, 16, r.seed + 4) - 0.5f) * r.noise * 2.f);
    const float fx = x - col, fy = y - row;
    const float aspect = static_cast<float>(r.cellsY) / r.cellsX; // bricks are longer than tall
    const float clearY = std::clamp((std::min(fy, 1.f - fy) - r.lineWidth * 0.5f) * 30.f, 0.f, 1.f);
    const float clearX =
        std::clamp((std::min(fx, 1.f - fx) / aspect - r.lineWidth * 0.5f) * 30.f, 0.f, 1.f);
    return Mix(r.line, brick, std::min(clearX, clearY));
}

Color PaintGrass(const TextureRecipe& r, float u, float v) {
    const float ground = Fractal(u, v, std::max(2, r.cellsX), r.seed);
    Color c = Mix(r.color, r.line, (ground - 0.45f) * r.variation * 5.f);
    // Blades: thin bright streaks, denser where the noise says.
    const int px = static_cast<int>(u * r.size), py = static_cast<int>(v * r.size);
    // Dividing the row by 3 gives three pixels in a column the same value, so a blade is one pixel
    // wide and three high.
    const float blade = Lattice(px, py / 3, r.size, r.seed + 13);
    // `noise` is roughly the share of blades: 0.2 picks about a fifth of them, and 0 picks none
    // because the value never exceeds 1.
    if (blade > 1.f - r.noise) c = Mix(c, r.accent, 0.7f);
    return c;
}

Color PaintAsphalt(const TextureRecipe& r, float u, float v) {
    Color c = Shade(r.color, 1.f + (Fractal(u, v, std::max(2, r.cellsX), r.seed) - 0.5f) * r.variation * 2.f);
    const int px = static_cast<int>(u * r.size), py = static_cast<int>(v * r.size);
    const float chip = Lattice(px, py, r.size, r.seed + 17);
    // One random value decides both kinds of chip, so they can't overlap: with noise 0.2 about 20%
    // of pixels lean to the accent and 10% to the line colour.
    if (chip > 1.f - r.noise) c = Mix(c, r.accent, 0.6f);
    else if (chip < r.noise * 0.5f) c = Mix(c, r.line, 0.5f);
    return c;
}

Color PaintMetal(const TextureRecipe& r, float u, float v) {
    // Streaks along u: noise stretched far along it.
    const float streak = ValueNoise(u, v, r.size / 2, r.seed) * 0.4f + ValueNoise(0.f, v, r.size, r.seed + 1);
    Color c = Mix(r.color, r.accent, streak * r.variation * 3.f);
    return Shade(c, 1.f + (Fractal(u, v, 8, r.seed + 2) - 0.5f) * r.noise * 2.f);
}

Color PaintFabric(const TextureRecipe& r, float u, float v) {
    const int px = static_cast<int>(u * r.size), py = static_cast<int>(v * r.size);
    // A checker of 2 by 2 pixel squares, repeating every 4 pixels, so it meets itself at the edges
    // of any power-of-two size from 8 up. It is counted in pixels, not in the recipe's cells.
    const bool warp = ((px / 2) + (py / 2)) % 2 == 0;
    Color c = warp ? r.color : Mix(r.color, r.accent, 0.5f);
    return Shade(c, 1.f + (Fractal(u, v, 8, r.seed) - 0.5f) * r.noise * 2.f);
}

Color PaintAt(const TextureRecipe& r, float u, float v) {
    switch (r.pattern) {
    case TexturePattern::Tiles: return PaintTiles(r, u, v);
    case TexturePattern::Planks: return PaintPlanks(r, u, v);
    case TexturePattern::Plaster: return PaintPlaster(r, u, v);
    case TexturePattern::Brick: return PaintBrick(r, u, v);
    case TexturePattern::Grass: return PaintGrass(r, u, v);
    case TexturePattern::Asphalt: return PaintAsphalt(r, u, v);
    case TexturePattern::Metal: return PaintMetal(r, u, v);
    case TexturePattern::Fabric: return PaintFabric(r, u, v);
    }
    // Reached only by a value outside the enum, which paints a flat colour.
    return r.color;
}

// --- the bank ---

struct BankState {
    // Set once a load has been tried, even if it failed, so a broken file is not read and logged
    // again on each lookup.
    bool loaded = false;
    std::string root, error;
    std::vector<TextureRecipe> recipes;
    // The transparent comparator lets Find search with a string_view without building a string.
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
    std::vector<std::string> flat;
};

BankState& Bank() {
    static BankState bank;
    return bank;
}

std::string TexturesPath(const std::string& root) { return root + "/art/textures.json"; }
std::string FlatPath(const std::string& root) { return root + "/art/flat_colours.json"; }

void EnsureBank() {
    const BankState& bank = Bank();
    // Comparing the root as well makes the lookups follow a change of content root.
    if (bank.loaded && bank.root == ContentRoot()) return;
    std::error_code ec;
    // Returns without marking the bank loaded, so a later call looks for the file again. The error
    // code overload keeps a file system error from throwing.
    if (!std::filesystem::exists(TexturesPath(ContentRoot()), ec)) return; // e.g. a test's fixtures
    ProceduralTextures::LoadBank(ContentRoot());
}

} // namespace

std::vector<TextureRecipe> ProceduralTextures::ParseRecipes(const Json& root, const std::string& file) {
    auto fail = [&](const std::string& where, const std::string& what) {
        throw ContentError(file + ": " + where + ": " + what);
    };
    if (!root.is_object() || !root.contains("textures") || !root["textures"].is_array())
        fail("top level", "expected {\"textures\": [ ... ]}");
    std::vector<TextureRecipe> out;
    for (const Json& entry : root["textures"]) {
        TextureRecipe r;
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            entry["name"].get<std::string>().empty())
            fail("a texture", "needs a \"name\"");
        r.name = entry["name"].get<std::string>();
        const std::string where = "texture \"" + r.name + "\"";
        // Names are the bank's keys, so a repeat is refused here instead of one texture replacing
        // the other.
        for (const TextureRecipe& other : out)
            if (other.name == r.name) fail(where, "is defined twice");
        FieldReader reader(file, where);
        for (const auto& [key, value] : entry.items()) {
            if (key == "name") continue;
            reader.SetField(key);
            {
                if (key == "pattern") FieldCodec<TexturePattern>::Read(value, r.pattern, reader);
                else if (key == "size") FieldCodec<int>::Read(value, r.size, reader);
                else if (key == "cells") {
                    Vector2 cells(4.f);
                    FieldCodec<Vector2>::Read(value, cells, reader);
                    // Fractions are cut off: 4.9 cells become 4. The range check below sees the
                    // cut value.
                    r.cellsX = static_cast<int>(cells.x);
                    r.cellsY = static_cast<int>(cells.y);
                } else if (key == "color") FieldCodec<Vector4>::Read(value, r.color, reader);
                else if (key == "accent") FieldCodec<Vector4>::Read(value, r.accent, reader);
                else if (key == "line") FieldCodec<Vector4>::Read(value, r.line, reader);
                else if (key == "lineWidth") FieldCodec<float>::Read(value, r.lineWidth, reader);
                else if (key == "variation") FieldCodec<float>::Read(value, r.variation, reader);
                else if (key == "noise") FieldCodec<float>::Read(value, r.noise, reader);
                else if (key == "seed") {
                    int seed = 1;
                    FieldCodec<int>::Read(value, seed, reader);
                    r.seed = static_cast<std::uint32_t>(seed);
                } else
                    reader.Fail("unknown texture property");
            }
        }
        // A power of two shares no bit with the number below it: 256 & 255 is 0, while 96 & 95 is
        // 64. These checks run after all fields are read, so defaults are held to them too.
        if (r.size < 8 || r.size > 1024 || (r.size & (r.size - 1)) != 0)
            fail(where, "\"size\" is a power of two from 8 to 1024");
        // The lower bound also protects the patterns, which divide by the cell counts and use them
        // as noise periods.
        if (r.cellsX < 1 || r.cellsY < 1 || r.cellsX > 64 || r.cellsY > 64)
            fail(where, "\"cells\" are 1 to 64 each way");
        if (r.lineWidth < 0.f || r.lineWidth > 0.5f) fail(where, "\"lineWidth\" is 0 to 0.5");
        if (r.variation < 0.f || r.variation > 1.f || r.noise < 0.f || r.noise > 1.f)
            fail(where, "\"variation\" and \"noise\" are 0 to 1");
        out.push_back(std::move(r));
    }
    return out;
}

std::shared_ptr<Texture> ProceduralTextures::Paint(const TextureRecipe& recipe) {
    auto texture = std::make_shared<Texture>(recipe.name, recipe.size, recipe.size);
    texture->mipmaps = true;
    std::vector<std::uint8_t>& px = texture->pixels();
    const float inv = 1.f / static_cast<float>(recipe.size);
    for (int y = 0; y < recipe.size; ++y)
        for (int x = 0; x < recipe.size; ++x) {
            // Samples at the pixel's centre, so u and v stay strictly between 0 and 1 and the
            // patterns can truncate to find a cell.
            const Color c = PaintAt(recipe, (x + 0.5f) * inv, (y + 0.5f) * inv);
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * recipe.size + x) * 4];
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<std::uint8_t>(std::clamp(c[i], 0.f, 1.f) * 255.f + 0.5f);
            // Always opaque: the alpha of the recipe's colours does not reach the image.
            p[3] = 255;
        }
    texture->MarkChanged();
    return texture;
}

bool ProceduralTextures::LoadBank(const std::string& contentRoot) {
    BankState& bank = Bank();
    // A repeated call for the same root reads nothing and reports the earlier outcome again.
    if (bank.loaded && bank.root == contentRoot) return bank.error.empty();
    // Starts from an empty bank so nothing of the previous root remains. Textures already handed
    // out live on through their shared pointers.
    bank = BankState{};
    bank.loaded = true;
    bank.root = contentRoot;
    const std::string path = TexturesPath(contentRoot);
    try {
        bank.recipes = ParseRecipes(*content::ReadJsonFile(path), content::DisplayName(path));
        std::error_code ec;
        // This second file is optional; without it the list stays empty.
        if (std::filesystem::exists(FlatPath(contentRoot), ec)) {
            const auto flat = content::ReadJsonFile(FlatPath(contentRoot));
            if (!flat->is_object() || !flat->contains("materials") || !(*flat)["materials"].is_array())
                throw ContentError(content::DisplayName(FlatPath(contentRoot)) +
                                   ": expected {\"materials\": [names]}");
            for (const Json& name : (*flat)["materials"])
                if (name.is_string()) bank.flat.push_back(name.get<std::string>());
        }
    } catch (const ContentError& e) {
        bank.error = e.what();
        // The recipes may have parsed before the flat colour file failed. Clearing them keeps
        // Names in step with the texture map, which is still empty.
        bank.recipes.clear();
        Log::Error(bank.error);
        return false;
    }
    // Painting waits until both files have been accepted, so a failed load never leaves part of
    // the textures behind.
    for (const TextureRecipe& recipe : bank.recipes)
        bank.textures[recipe.name] = Paint(recipe);
    return true;
}

// Doesn't trigger a load, so an empty text means either success or that no load has been tried
// yet.
const std::string& ProceduralTextures::bankError() { return Bank().error; }

std::shared_ptr<Texture> ProceduralTextures::Find(std::string_view name) {
    EnsureBank();
    const BankState& bank = Bank();
    auto it = bank.textures.find(name);
    // Null for an unknown name and after a failed load. Callers asking for one name share the same
    // texture object.
    return it == bank.textures.end() ? nullptr : it->second;
}

std::vector<std::string> ProceduralTextures::Names() {
    EnsureBank();
    std::vector<std::string> out;
    // Goes through the recipes and not the map, which gives the order of the file instead of the
    // alphabet.
    for (const TextureRecipe& r : Bank().recipes)
        out.push_back(r.name);
    return out;
}

const std::vector<std::string>& ProceduralTextures::FlatColourMaterials() {
    EnsureBank();
    // A reference into the bank: loading another root replaces the contents, so copy the list to
    // keep it across a load.
    return Bank().flat;
}

} // namespace hp
