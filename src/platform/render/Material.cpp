/*
 * Keeps two name-keyed banks, one of materials and one of render textures, and fills content
 * fields from them. A JSON string looks a name up and an object defines an entry; for both kinds
 * the result is a pointer shared with the bank, so users of one name hold one object until that
 * name is replaced. The banks own what they hold, and a replaced entry lives on while someone
 * still points to it. Textures pass their GPU handles to their owner when they are destroyed.
 */
#include "platform/render/Material.h"

#include "platform/app/Log.h"
#include "platform/render/Textures.h"
#include "platform/render/detail/Backend.h"

#include <algorithm>
#include <map>

namespace hp {

// --- textures ---

Texture::Texture(std::string textureName, int width, int height)
    : name(std::move(textureName)), width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4, 255) {}

// The owner is held weakly: if it is already gone, or the texture never got one, the lock is empty
// and nothing is queued.
Texture::~Texture() {
    if (auto garbage = gpu_.owner.lock()) garbage->Add(gpu_);
}

// Points outside the image are ignored. The version stays as it is, so a caller can write many
// pixels and then call MarkChanged once.
void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Rows follow each other, four bytes a pixel: in an image 4 wide, (1, 2) starts at byte (2 * 4
    // + 1) * 4 = 36.
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(std::clamp(c[i], 0.f, 1.f) * 255.f + 0.5f);
}

namespace {
// A local static is built on first use, so other static objects may call this while they are
// constructed. std::less<> allows lookups by string_view without making a string.
std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>>& RenderTextures() {
    static std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>> bank;
    return bank;
}
std::map<std::string, std::shared_ptr<Material>, std::less<>>& Materials() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> bank;
    return bank;
}
} // namespace

RenderTexture::RenderTexture(std::string textureName, int width, int height)
    : Texture(std::move(textureName), width, height) {}

// Runs before the base destructor, so the framebuffer and depth handles are queued ahead of the
// texture's own.
RenderTexture::~RenderTexture() {
    if (auto garbage = target_.owner.lock()) garbage->Add(target_);
}

std::shared_ptr<RenderTexture> RenderTexture::Create(std::string name, int width, int height) {
    auto texture = std::make_shared<RenderTexture>(name, width, height);
    // The name is moved only here, after the texture has taken its copy.
    RenderTextures()[std::move(name)] = texture;
    return texture;
}

std::shared_ptr<RenderTexture> RenderTexture::Find(std::string_view name) {
    auto it = RenderTextures().find(name);
    return it == RenderTextures().end() ? nullptr : it->second;
}

// --- materials ---

Material::Material(std::string materialName, const Color& c, BlendMode mode)
    : name(std::move(materialName)), color(c), blending(mode) {}

void Material::SetTextureOffset(std::string_view property, const Vector2& offset) {
    if (property != "_MainTex") {
        Log::Warning("material " + name + " has no texture property " + std::string(property));
        return;
    }
    mainTextureOffset = offset;
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    // Unlike the setter, an unknown property gives zero without a warning.
    return property == "_MainTex" ? mainTextureOffset : Vector2(0.f);
}

std::shared_ptr<Material> Material::Create(std::string name, const Color& color, BlendMode blending) {
    auto material = std::make_shared<Material>(std::move(name), color, blending);
    Register(material);
    return material;
}

void Material::Register(std::shared_ptr<Material> material) {
    if (!material) return;
    // std::move is only a cast until the assignment runs, so the name can still be read for the
    // key. The key is a copy: renaming the material later does not move it in the bank.
    Materials()[material->name] = std::move(material);
}

std::shared_ptr<Material> Material::Find(std::string_view name) {
    auto it = Materials().find(name);
    return it == Materials().end() ? nullptr : it->second;
}

// One shared object, so a change to it shows for every holder. It is not put in the bank, so Find
// does not return it.
const std::shared_ptr<Material>& Material::Default() {
    static const std::shared_ptr<Material> material = std::make_shared<Material>("Default");
    return material;
}

// --- content fields ---

HP_ENUM(BlendMode, {"Opaque", static_cast<int>(BlendMode::Opaque)},
        {"Alpha", static_cast<int>(BlendMode::Alpha)});

namespace {
// The name is left out because the caller has already matched it. Textures compare by pointer, not
// by pixels.
bool SameLook(const Material& a, const Material& b) {
    return a.color == b.color && a.blending == b.blending && a.unlit == b.unlit &&
           a.mainTextureOffset == b.mainTextureOffset && a.mainTextureScale == b.mainTextureScale &&
           a.mainTexture == b.mainTexture && a.worldUV == b.worldUV && a.outline == b.outline;
}
} // namespace

void FieldCodec<std::shared_ptr<Material>>::Read(const Json& json, std::shared_ptr<Material>& out,
                                                 FieldReader& reader) {
    if (json.is_null()) {
        out = nullptr;
        return;
    }
    if (json.is_string()) {
        out = Material::Find(json.get<std::string>());
        if (!out) reader.Fail("unknown material \"" + json.get<std::string>() + "\"");
        return;
    }
    // Fail must not return: the lines after these checks use the value as if the check had passed.
    if (!json.is_object())
        reader.Fail("expected a material name or {\"name\": ..., \"color\": [r, g, b, a]}");
    auto it = json.find("name");
    if (it == json.end() || !it->is_string() || it->get<std::string>().empty())
        reader.Fail("a material needs a \"name\"");
    // Properties are read into a local, so a bad one leaves the bank and out untouched.
    Material made(it->get<std::string>());
    for (const auto& [key, value] : json.items()) {
        if (key == "name") continue;
        if (key == "color")
            FieldCodec<Vector4>::Read(value, made.color, reader);
        else if (key == "blending")
            FieldCodec<BlendMode>::Read(value, made.blending, reader);
        else if (key == "unlit")
            FieldCodec<bool>::Read(value, made.unlit, reader);
        else if (key == "textureOffset")
            FieldCodec<Vector2>::Read(value, made.mainTextureOffset, reader);
        else if (key == "textureScale")
            FieldCodec<Vector2>::Read(value, made.mainTextureScale, reader);
        else if (key == "texture") {
            if (!value.is_string()) reader.Fail("a material's \"texture\" names a texture recipe");
            made.mainTexture = ProceduralTextures::Find(value.get<std::string>());
            if (!made.mainTexture) reader.Fail("unknown texture \"" + value.get<std::string>() + "\"");
        } else if (key == "worldUV")
            FieldCodec<bool>::Read(value, made.worldUV, reader);
        else if (key == "outline")
            FieldCodec<bool>::Read(value, made.outline, reader);
        else
            reader.Fail("unknown material property \"" + key + "\"");
    }
    // One material per name, so that renderers naming it share it (and batch together).
    if (auto existing = Material::Find(made.name)) {
        // Properties left out count as their defaults: once "Hair" is registered red, a bare
        // {"name": "Hair"} reads as white and fails.
        if (!SameLook(*existing, made))
            reader.Fail("the material \"" + made.name + "\" is defined differently elsewhere");
        out = existing;
        return;
    }
    out = std::make_shared<Material>(made);
    Material::Register(out);
}

void FieldCodec<std::shared_ptr<RenderTexture>>::Read(const Json& json, std::shared_ptr<RenderTexture>& out,
                                                      FieldReader& reader) {
    if (json.is_null()) {
        out = nullptr;
        return;
    }
    std::string name;
    int width = 256, height = 256;
    if (json.is_string()) {
        name = json.get<std::string>();
    } else if (json.is_object()) {
        auto it = json.find("name");
        if (it == json.end() || !it->is_string()) reader.Fail("a render texture needs a \"name\"");
        name = it->get<std::string>();
        if (json.contains("width")) FieldCodec<int>::Read(json["width"], width, reader);
        if (json.contains("height")) FieldCodec<int>::Read(json["height"], height, reader);
        // Checked before Create, because the constructor allocates the pixels at once: 4096 by
        // 4096 takes 64 MiB.
        if (width < 1 || height < 1 || width > 4096 || height > 4096)
            reader.Fail("a render texture is 1 to 4096 pixels each way");
    } else {
        reader.Fail("expected a render texture name or {\"name\": ..., \"width\": ..., \"height\": ...}");
    }
    if (name.empty()) reader.Fail("a render texture needs a name");
    out = RenderTexture::Find(name);
    // A string accepts whatever size is registered. An object must match it, with 256 for a side
    // left out: {"name": "MiniMap", "width": 512} after a 256 by 256 one registers a new 512 by
    // 256 texture, while earlier holders keep the old one.
    if (!out || (json.is_object() && (out->width() != width || out->height() != height)))
        out = RenderTexture::Create(name, width, height);
}

} // namespace hp
