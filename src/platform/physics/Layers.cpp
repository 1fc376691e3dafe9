// Layer names and layer masks, and how content writes a mask.

#include "platform/app/Log.h"
#include "platform/physics/Physics.h"

#include <array>
#include <cstdint>

namespace hp {
namespace {

// The one table of layer names. 0 to 7 are the engine's own, 8 and up belong to the game; content may
// name more with LayerMask::SetLayerName.
struct LayerName {
    int layer;
    const char* name;
};
// Layers missing from the table, such as 3, 6 and 7, keep an empty name, which means unnamed
// throughout this code.
constexpr LayerName kLayerNames[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"},     {5, "UI"},
    {8, "Player"},  {9, "Character"},     {10, "Wall"},          {11, "Obstacle"},    {12, "MiniMap"},
};

// Built on first use, so it is ready even when called during static initialisation. It returns a
// reference that can be written to, which is how SetLayerName changes the table.
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        for (const LayerName& l : kLayerNames)
            n[static_cast<std::size_t>(l.layer)] = l.name;
        return n;
    }();
    return names;
}

std::string NamedLayers() {
    std::string out;
    for (const std::string& name : Names())
        if (!name.empty()) out += (out.empty() ? "" : ", ") + name;
    return out;
}

} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Without this, an empty name would match the first unnamed layer, 3.
    if (name.empty()) return -1;
    const auto& names = Names();
    // The lowest layer wins when two share a name.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// The view points into the table, so it must not be kept across a SetLayerName for the same layer.
std::string_view LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return Names()[static_cast<std::size_t>(layer)];
}

// "Player" and "Wall" give bits 8 and 10: 256 + 1024 = 1280.
LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t bits = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer < 0)
            Log::Warning("LayerMask::GetMask: no layer is named \"" + std::string(name) + "\"");
        else
            bits |= 1u << layer;
    }
    return LayerMask(bits);
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= 32) {
        Log::Warning("LayerMask::SetLayerName: layer " + std::to_string(layer) + " is not in 0 to 31");
        return;
    }
    // The old name is no longer found; masks already built hold bits and do not change. An empty
    // name makes the layer unnamed.
    Names()[static_cast<std::size_t>(layer)] = std::move(name);
}

void FieldCodec<LayerMask>::Read(const Json& json, LayerMask& out, FieldReader& reader) {
    if (json.is_number_integer()) {
        const auto v = json.get<long long>();
        // Accepts signed and unsigned spellings of the same 32 bits: -5 and 4294967291 both mean
        // every layer but 2.
        if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) reader.Fail("layer mask out of range");
        out = LayerMask(static_cast<std::uint32_t>(v)); // -1 keeps every bit
        return;
    }
    if (json.is_array()) {
        std::uint32_t bits = 0;
        for (const Json& item : json) {
            if (!item.is_string()) reader.Fail("expected a list of layer names");
            const int layer = LayerMask::NameToLayer(item.get<std::string>());
            if (layer < 0)
                reader.Fail("unknown layer \"" + item.get<std::string>() +
                            "\"; the layers are: " + NamedLayers());
            // Repeated names do no harm, and an empty list gives an empty mask.
            bits |= 1u << layer;
        }
        out = LayerMask(bits);
        return;
    }
    // A single name outside a list also ends here.
    reader.Fail("expected a layer mask: a number or a list of layer names");
}

} // namespace hp
