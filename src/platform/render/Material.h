#pragma once
// Materials and textures. A material is a flat colour (times the vertex colours and an optional
// texture), opaque or alpha-blended, lit by the scene's one directional light plus ambient unless unlit.
// Materials are shared by pointer: renderers that hold the same material draw alike and batch together;
// appearance swaps materials by name in a renderer's list.
//
// Content names materials through a bank: a string is the name of a registered material, an object
// {"name": "Hair_Red", "color": [r, g, b, a], "blending": "Alpha", "unlit": false} defines one (and
// registers it under its name; a second definition of a name must be the same). "texture" names a
// procedural texture (Textures.h), "worldUV": true lays it on the world's planes, "textureScale" repeats it.

#include "platform/content/FieldCodec.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

namespace detail {
/// What a backend has made of a texture.
struct GpuTexture {
    std::uint32_t texture = 0;
    std::uint64_t version = 0;
    std::weak_ptr<GpuGarbage> owner;
};
} // namespace detail

/// An RGBA image, 8 bits a channel, rows top-down.
class Texture {
public:
    Texture(std::string textureName, int width, int height);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::string name;
    int width() const { return width_; }
    int height() const { return height_; }
    /// width x height x 4 bytes; call MarkChanged after writing so the GPU copy follows.
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    void SetPixel(int x, int y, const Color& c);
    void MarkChanged() { ++version_; }
    std::uint64_t version() const { return version_; }
    /// Drawn by a camera on the GPU; its pixels() are not uploaded.
    virtual bool isRenderTexture() const { return false; }
    /// The GPU copy carries mipmaps (surface patterns seen from afar); off for UI images and glyphs.
    bool mipmaps = false;

    detail::GpuTexture& gpu() const { return gpu_; }

protected:
    int width_, height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
    mutable detail::GpuTexture gpu_;
};

namespace detail {
struct GpuTarget {
    std::uint32_t framebuffer = 0, depth = 0;
    int width = 0, height = 0;
    std::weak_ptr<GpuGarbage> owner;
};
} // namespace detail

/// A texture that a camera draws into (the minimap). Render textures are found by name, so that the UI
/// can show one: RenderTexture::Find("MiniMap").
class RenderTexture final : public Texture {
public:
    /// A new render texture registered under its name (replacing an older one of that name).
    static std::shared_ptr<RenderTexture> Create(std::string name, int width, int height);
    static std::shared_ptr<RenderTexture> Find(std::string_view name);

    RenderTexture(std::string textureName, int width, int height);
    ~RenderTexture() override;
    bool isRenderTexture() const override { return true; }

    /// Draws into it so far (counting backend included), for tests and figures.
    int framesDrawn() const { return framesDrawn_; }
    void CountFrame() { ++framesDrawn_; }

    detail::GpuTarget& target() const { return target_; }

private:
    int framesDrawn_ = 0;
    mutable detail::GpuTarget target_;
};

enum class BlendMode {
    Opaque, ///< writes depth, drawn first
    Alpha,  ///< blended over what is drawn, no depth writes, drawn after the opaque, by sorting order
};

class Material {
public:
    explicit Material(std::string materialName = "Default", const Color& c = Color(1.f),
                      BlendMode mode = BlendMode::Opaque);
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string name;
    Color color{1.f};
    BlendMode blending = BlendMode::Opaque;
    bool unlit = false; ///< full colour whatever the light (markers, effects)
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureOffset{0.f}; ///< added to the uvs, in texture widths
    Vector2 mainTextureScale{1.f};
    /// The texture is laid on the world's planes, one texture per metre times mainTextureScale, whatever
    /// the mesh's uvs: floors take x and z, walls their run and height. Scaled and merged geometry then
    /// keeps its pattern the same size everywhere.
    bool worldUV = false;
    /// Rounded shapes (bodies, trees) darken towards their silhouette, an outline without a second draw.
    bool outline = false;

    /// "_MainTex" is the only texture property; other names log a warning and change nothing.
    void SetTextureOffset(std::string_view property, const Vector2& offset);
    Vector2 GetTextureOffset(std::string_view property) const;

    /// A new material, registered under its name (replacing an older one of that name).
    static std::shared_ptr<Material> Create(std::string name, const Color& color,
                                            BlendMode blending = BlendMode::Opaque);
    static void Register(std::shared_ptr<Material> material);
    static std::shared_ptr<Material> Find(std::string_view name);
    /// The white opaque material renderers without one draw with.
    static const std::shared_ptr<Material>& Default();
};

// --- content fields ---

template <> struct FieldCodec<std::shared_ptr<Material>> {
    static void Read(const Json& json, std::shared_ptr<Material>& out, FieldReader& reader);
};

/// A render texture by name, made on first mention: "MiniMap" or {"name": "MiniMap", "width": 256,
/// "height": 256}. Null stays null.
template <> struct FieldCodec<std::shared_ptr<RenderTexture>> {
    static void Read(const Json& json, std::shared_ptr<RenderTexture>& out, FieldReader& reader);
};

} // namespace hp
