// The OpenGL 3.3 core backend. Everything here also exists in OpenGL ES 3.0 (vertex arrays, 32-bit
// indices, multisampled renderbuffers, framebuffer blits, depth textures with comparison), so that the
// backend can move to phones with only the shaders' first lines changed.

#include "platform/app/Log.h"
#include "platform/render/detail/Backend.h"
#include "platform/render/detail/GlShaders.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace hp {

namespace {

// Width and height of the square depth texture, in texels. The shadow pass viewport, the texture
// storage and the texel size sent to the shader (1/2048) all derive from this one constant, so
// they change together.
constexpr int kShadowMapSize = 2048;

/// One vertex as the GPU reads it: 36 bytes.
struct GlVertex {
    // The fields occupy 12 + 12 + 4 + 8 bytes, giving offsets 0, 12, 24 and 28 with no padding.
    // EnsureArrays describes this layout to GL through offsetof and sizeof, so a reordered field
    // is followed there, but a changed type or component count needs its glVertexAttribPointer
    // call changed as well.
    float position[3];
    float normal[3];
    std::uint8_t color[4];
    float uv[2];
};

// Uniform locations in the surface program. Init fills the struct by position, so the order here
// must match the list of names there; since every member is a GLint, a swapped pair would still
// compile and send values to the wrong uniform.
struct SurfaceUniforms {
    GLint model, normalMatrix, viewProjection, lightViewProjection, uvTransform, color, toLight, lightColor,
        ambient, unlit, useTexture, useShadow, texture, shadowMap, shadowTexel, eye, cutCount, cut, cutKeep,
        cuttable, alphaScale;
};

// Draws a frame in stages: OnBeginFrame sizes the multisampled screen target, an optional shadow
// pass fills a depth texture, each BeginPass/DoDraw/EndPass group draws into a render texture or
// the screen, and EndFrame resolves the samples into the window. Some GL state is mirrored in
// members to skip redundant calls, so changes to blending, the depth function or the see-through
// uniforms must go through the methods that update those mirrors. GPU names held by meshes and
// textures are made on first use and deleted through the shared garbage lists. The methods need
// the GL context to be current.
class GlBackend final : public RenderBackend {
public:
    // Must succeed before any drawing, since it builds both programs and looks up their uniforms.
    // On failure it sets the error and returns false; the destructor then deletes whatever was
    // already built, because unbuilt names are still 0.
    bool Init(std::string& error) {
        const detail::ShaderDialect dialect =
            epoxy_is_desktop_gl() ? detail::ShaderDialect::Desktop330 : detail::ShaderDialect::Es300;
        // epoxy reports a version as ten times the major number plus the minor, so 3.3 reads as 33
        // and ES 3.0 as 30.
        if (epoxy_gl_version() < (epoxy_is_desktop_gl() ? 33 : 30)) {
            error = "the OpenGL context is older than 3.3 (ES 3.0)";
            return false;
        }
        std::string log;
        surface_ = detail::BuildProgram(detail::SurfaceShader(dialect), log);
        // The depth program is tried only when the surface program built, so a failure of the
        // first goes straight to the error below.
        depth_ = surface_ ? detail::BuildProgram(detail::DepthShader(dialect), log) : 0;
        if (!surface_ || !depth_) {
            error = "the shaders do not build: " + log;
            return false;
        }
        auto at = [&](const char* name) { return glGetUniformLocation(surface_, name); };
        // Listed in the declaration order of SurfaceUniforms. A name the linked program does not
        // use yields -1, and GL silently ignores uniform calls on location -1.
        u_ = {at("uModel"),       at("uNormalMatrix"), at("uViewProjection"), at("uLightViewProjection"),
              at("uUVTransform"), at("uColor"),        at("uToLight"),        at("uLightColor"),
              at("uAmbient"),     at("uUnlit"),        at("uUseTexture"),     at("uUseShadow"),
              at("uTexture"),     at("uShadowMap"),    at("uShadowTexel"),    at("uEye"),
              at("uCutCount"),    at("uCut"),          at("uCutKeep"),        at("uCuttable"),
              at("uAlphaScale")};
        look_ = {at("uWorldUV"), at("uViewPosition"), at("uOutline")};
        depthModel_ = glGetUniformLocation(depth_, "uModel");
        depthViewProjection_ = glGetUniformLocation(depth_, "uViewProjection");
        // Two sampler kinds may not share a unit, even when one is unused.
        glUseProgram(surface_);
        // Samplers start out on unit 0, so the colour texture and the shadow map would collide
        // there. The assignment is stored in the program and needs making only once; afterwards
        // unit 0 is for material textures and unit 1 for the shadow map.
        glUniform1i(u_.texture, 0);
        glUniform1i(u_.shadowMap, 1);
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
        Log::Info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        return true;
    }

    // Frees the queued names here, while this class's override can still run; in the base
    // destructor a virtual call would no longer reach it. The context must still be current for
    // the deletions to take effect.
    ~GlBackend() override {
        FreeGarbage(*garbage_);
        if (surface_) glDeleteProgram(surface_);
        if (depth_) glDeleteProgram(depth_);
        DropScreenTarget();
        if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
        if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    }

    std::string_view name() const override { return "OpenGL"; }
    bool supportsShadowMap() const override { return true; }

    // --- frame ---

    void OnBeginFrame(int width, int height, int msaaSamples) override {
        // Kept for ReadPixels, which reads the window at the size of the latest frame.
        width_ = width;
        height_ = height;
        // Limits the request to what the driver offers: asking for 8 samples where the maximum is
        // 4 gives 4, and a negative request gives 0, which draws straight into the window.
        const int samples = std::clamp(msaaSamples, 0, static_cast<int>(maxSamples_));
        // The target is rebuilt when the sample count changes, or when the size changes while
        // multisampling is on. Without multisampling a resize needs nothing, as the window's
        // framebuffer is used directly.
        if (samples != msaaSamples_ || (samples > 0 && (width != msaaWidth_ || height != msaaHeight_))) {
            DropScreenTarget();
            msaaSamples_ = samples;
            if (samples > 0) MakeScreenTarget(width, height, samples);
        }
        // Last frame's shadow map does not count for this one; passes go without shadows until
        // EndShadowPass has run again.
        shadowReady_ = false;
    }

    void BeginShadowPass(const Matrix4& lightViewProjection) override {
        // Made on first use, so a program that never casts shadows does not pay for the texture.
        if (!shadowFbo_) MakeShadowMap();
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        // glClear obeys the depth mask, so depth writes have to be on before the clear or the old
        // depths would stay.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE); // the light's view is mirrored; both sides cast
        // Pushes the stored depths slightly away from the light, more on surfaces steep to it.
        // Without this a lit surface would partly shadow itself in stripes, because its depth is
        // sampled at texel steps.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.f);
        glUseProgram(depth_);
        glUniformMatrix4fv(depthViewProjection_, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    }

    void DoDrawShadowCaster(const DrawItem& item) override {
        // Relies on BeginShadowPass having left the depth program bound, since glUniform calls act
        // on the current program.
        glUniformMatrix4fv(depthModel_, 1, GL_FALSE, glm::value_ptr(item.model));
        glBindVertexArray(item.mesh->gpu().vao);
        // With an element buffer bound, the last argument is a byte offset into it rather than an
        // address. Indices are 32 bits wide, so an indexStart of 6 becomes offset 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(item.indexStart) * 4));
    }

    void EndShadowPass() override {
        // The offset is global state and would otherwise shift the depths of the passes that
        // follow.
        glDisable(GL_POLYGON_OFFSET_FILL);
        shadowReady_ = true;
    }

    void BeginPass(const PassInfo& pass) override {
        // A copy is kept because DoDraw later compares each material's texture with the pass's
        // target.
        pass_ = pass;
        if (pass.target) {
            if (!BindTarget(*pass.target)) return;
            pass.target->CountFrame();
        } else {
            // Name 0 when multisampling is off, which is the window's own framebuffer, so both
            // cases take the same path.
            glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
        }
        glViewport(0, 0, pass.width, pass.height);
        // Set before the clear, which would otherwise leave the depth buffer untouched if writes
        // were off.
        glDepthMask(GL_TRUE);
        if (pass.clear == CameraClearFlags::SolidColor) {
            glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (pass.clear == CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        // Overlays are layered purely by draw order. Turning the depth test off also stops depth
        // writes, whatever the depth mask says.
        if (pass.overlay) {
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            // The world is left-handed and faces wind clockwise as seen; the view keeps that on screen.
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(GL_CW);
        }
        // Has to precede the uniform calls below, including those in SetSeeThrough, because the
        // shadow pass leaves the depth program bound.
        glUseProgram(surface_);
        const Matrix4 viewProjection = pass.projection * pass.view;
        glUniformMatrix4fv(u_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniformMatrix4fv(u_.lightViewProjection, 1, GL_FALSE, glm::value_ptr(pass.lightViewProjection));
        // The light's direction points the way the light travels; the shader is given the
        // opposite, from the surface towards the light.
        const Vector3 toLight = -pass.lightDirection;
        glUniform3fv(u_.toLight, 1, glm::value_ptr(toLight));
        glUniform3f(u_.lightColor, pass.lightColor.r, pass.lightColor.g, pass.lightColor.b);
        glUniform3f(u_.ambient, pass.ambient.r, pass.ambient.g, pass.ambient.b);
        glUniform3fv(look_.viewPosition, 1, glm::value_ptr(pass.cameraPosition));
        SetSeeThrough(pass.seeThrough);
        // The pass must ask for shadows and the map must have been drawn this frame. DoDraw then
        // combines this with each item's own receiveShadows flag.
        shadowOn_ = pass.shadowMap && shadowReady_;
        if (shadowOn_) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowTexture_);
            // Unit 0 is made active again because SyncTexture and DoDraw bind textures to
            // whichever unit is active; left on unit 1 they would replace the shadow map.
            glActiveTexture(GL_TEXTURE0);
            glUniform2f(u_.shadowTexel, 1.f / kShadowMapSize, 1.f / kShadowMapSize);
        }
        // Neither 0 nor 1, so the first draw of the pass sets the blend state whatever the
        // previous pass left.
        blendOn_ = -1;
    }

    // Draws one item with the state set by BeginPass. Blending, cuttable and through-walls state
    // is sent only when it differs from the previous item; the matrices and material uniforms are
    // sent every time.
    void DoDraw(const DrawItem& item) override {
        const Material& m = *item.material;
        // Draws through walls are blended even with an opaque material, since their reduced
        // opacity would have no effect without blending.
        const int blend = m.blending == BlendMode::Alpha || item.throughWalls ? 1 : 0;
        SetThroughWalls(item.throughWalls);
        if (item.cuttable != cuttableOn_) {
            glUniform1i(u_.cuttable, item.cuttable ? 1 : 0);
            cuttableOn_ = item.cuttable;
        }
        if (blend != blendOn_) {
            if (blend) {
                glEnable(GL_BLEND);
                // Colour is mixed by the source's alpha, while the alpha channel adds up as
                // coverage: drawing alpha 0.5 over 0.5 stores 0.5 + 0.5 * 0.5 = 0.75. Using the
                // colour factors for alpha too would store 0.5 and make the target more
                // transparent.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                // Blended surfaces are still tested against depth but do not write it, so they
                // cannot hide what is drawn behind them later.
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            blendOn_ = blend;
        }
        glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(item.model));
        // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling. A
        // model scaled by (2, 1, 1) scales normals by (0.5, 1, 1). It needs an invertible model
        // matrix, so no axis may be scaled to zero.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix3fv(u_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4f(u_.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform4f(u_.uvTransform, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                    m.mainTextureOffset.y);
        glUniform1i(u_.unlit, m.unlit ? 1 : 0);
        glUniform1i(look_.worldUV, m.worldUV ? 1 : 0);
        glUniform1i(look_.outline, m.outline ? 1 : 0);
        // A texture that is the pass's own target is not sampled, because reading what is being
        // drawn into is undefined in GL; the item is drawn untextured instead. SyncTexture also
        // leaves it untextured when a render texture has no GPU copy yet.
        const bool textured =
            m.mainTexture && SyncTexture(*m.mainTexture) && m.mainTexture.get() != pass_.target;
        glUniform1i(u_.useTexture, textured ? 1 : 0);
        if (textured) glBindTexture(GL_TEXTURE_2D, m.mainTexture->gpu().texture);
        glUniform1i(u_.useShadow, shadowOn_ && item.receiveShadows ? 1 : 0);
        glBindVertexArray(item.mesh->gpu().vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(item.indexStart) * 4));
    }

    // Returns shared state to its defaults. SetThroughWalls comes first and needs the surface
    // program still bound; SetSeeThrough only resets the flag at the next pass, so the depth
    // function must be put back here.
    void EndPass() override {
        SetThroughWalls(false);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void EndFrame() override {
        if (screenFbo_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // Resolves the samples into the window's framebuffer. A multisampled blit needs source
            // and destination rectangles of equal size, so the target's own size is used for both.
            // Only colour is copied; the window's depth buffer gets nothing.
            glBlitFramebuffer(0, 0, msaaWidth_, msaaHeight_, 0, 0, msaaWidth_, msaaHeight_,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Reads the back buffer, so it belongs after EndFrame, which is when a multisampled picture
    // arrives there, and before the buffers are swapped, after which the contents are undefined.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override {
        if (width_ <= 0 || height_ <= 0) return false;
        width = width_;
        height = height_;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        ReadFlipped(width, height, rgba);
        return true;
    }

    bool ReadPixels(const RenderTexture& texture, std::vector<std::uint8_t>& rgba) override {
        const detail::GpuTarget& t = texture.target();
        // Refuses a texture that has never been drawn into, or whose GPU names belong to another
        // backend, where the same number would mean a different object.
        if (!t.framebuffer || t.owner.lock() != garbage_) return false;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
        ReadFlipped(texture.width(), texture.height(), rgba);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return true;
    }

protected:
    // Deletes the queued names of each kind in one call. The base version runs last, once the
    // names have been handed to GL.
    void FreeGarbage(detail::GpuGarbage& g) override {
        if (!g.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(g.buffers.size()), g.buffers.data());
        if (!g.vertexArrays.empty())
            glDeleteVertexArrays(static_cast<GLsizei>(g.vertexArrays.size()), g.vertexArrays.data());
        if (!g.textures.empty()) glDeleteTextures(static_cast<GLsizei>(g.textures.size()), g.textures.data());
        if (!g.framebuffers.empty())
            glDeleteFramebuffers(static_cast<GLsizei>(g.framebuffers.size()), g.framebuffers.data());
        if (!g.renderbuffers.empty())
            glDeleteRenderbuffers(static_cast<GLsizei>(g.renderbuffers.size()), g.renderbuffers.data());
        RenderBackend::FreeGarbage(g);
    }

    // Interleaves the mesh's separate arrays into GlVertex records and sends them. With grow set,
    // new storage of exactly this size is allocated; otherwise the existing storage is overwritten
    // from its start and must already be large enough.
    void UploadVertices(const Mesh& mesh, bool grow) override {
        detail::GpuMesh& g = mesh.gpu();
        EnsureArrays(g);
        const std::size_t n = mesh.vertices().size();
        // Only ever enlarged, so meshes of varying size reuse one allocation. It may therefore
        // hold more than n vertices, which is why the upload size is computed from n.
        staging_.resize(std::max(staging_.size(), n));
        const auto& p = mesh.vertices();
        const auto& nr = mesh.normals();
        const auto& c = mesh.colors();
        const auto& uv = mesh.uv();
        for (std::size_t i = 0; i < n; ++i) {
            GlVertex& v = staging_[i];
            std::memcpy(v.position, &p[i], sizeof v.position);
            // Normals, colours and UVs may be shorter than the positions. Vertices beyond their
            // ends get an upward normal, white and UV (0, 0).
            const Vector3 normal = i < nr.size() ? nr[i] : math::Up;
            std::memcpy(v.normal, &normal, sizeof v.normal);
            const Color col = i < c.size() ? c[i] : Color(1.f);
            // Clamped first, as converting an out-of-range float to a byte is undefined; adding
            // 0.5 rounds to nearest. A channel of 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives
            // 255.5, cut to 255.
            for (int k = 0; k < 4; ++k)
                v.color[k] = static_cast<std::uint8_t>(std::clamp(col[k], 0.f, 1.f) * 255.f + 0.5f);
            const Vector2 t = i < uv.size() ? uv[i] : Vector2(0.f);
            std::memcpy(v.uv, &t, sizeof v.uv);
        }
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        const auto bytes = static_cast<GLsizeiptr>(n * sizeof(GlVertex));
        if (grow)
            glBufferData(GL_ARRAY_BUFFER, bytes, staging_.data(),
                         mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        else
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, staging_.data());
    }

    // Follows the same grow rule as UploadVertices, but sends the mesh's triangle list directly,
    // since it is already in the 32-bit form the draw calls read.
    void UploadIndices(const Mesh& mesh, bool grow) override {
        detail::GpuMesh& g = mesh.gpu();
        EnsureArrays(g);
        // Binding the vertex array brings back its element buffer, which the calls below then
        // write to. With no vertex array bound they would miss this mesh's buffer.
        glBindVertexArray(g.vao); // the element buffer binding belongs to the vertex array
        const auto bytes = static_cast<GLsizeiptr>(mesh.triangles().size() * sizeof(std::uint32_t));
        if (grow)
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, mesh.triangles().data(),
                         mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        else
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytes, mesh.triangles().data());
        glBindVertexArray(0);
    }

private:
    // --- seeing through walls (SeeThrough.h) ---

    void SetSeeThrough(const SeeThroughCut& cut) {
        // Called from BeginPass with the surface program bound, as all of these are its uniforms.
        glUniform3f(u_.eye, cut.eye.x, cut.eye.y, cut.eye.z);
        glUniform1i(u_.cutCount, cut.count);
        // With a count of 0 the arrays keep their old contents, and the count sent above tells the
        // shader there are none to use.
        if (cut.count > 0) {
            glUniform4fv(u_.cut, cut.count, glm::value_ptr(cut.points[0]));
            glUniform1fv(u_.cutKeep, cut.count, cut.keepBelow);
        }
        // Sends the uniform and sets its mirror together, so that DoDraw's comparison starts from
        // a known value in each pass.
        glUniform1i(u_.cuttable, 1);
        cuttableOn_ = true;
        glUniform1f(u_.alphaScale, 1.f);
        throughWallsOn_ = false;
    }

    /// Second draws show only where something nearer stands, at a third of their opacity.
    void SetThroughWalls(bool on) {
        // The flag mirrors both the depth function and the opacity uniform, so neither may be
        // changed elsewhere in a pass without it.
        if (on == throughWallsOn_) return;
        throughWallsOn_ = on;
        glDepthFunc(on ? GL_GREATER : GL_LEQUAL);
        glUniform1f(u_.alphaScale, on ? 0.35f : 1.f);
    }

    // Creates the mesh's vertex array and both buffers once and records the vertex layout; later
    // calls return at once. Storage for the buffers comes from the upload methods.
    void EnsureArrays(detail::GpuMesh& g) {
        if (g.vao) return;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        // Each glVertexAttribPointer call captures the array buffer bound at that moment, so this
        // must precede them. Uploads that reallocate storage keep the same buffer name, so the
        // recorded layout stays valid.
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        const GLsizei stride = sizeof(GlVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GlVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GlVertex, normal)));
        glEnableVertexAttribArray(2);
        // The normalised flag turns bytes 0 to 255 into 0.0 to 1.0 for the shader; without it the
        // colours would arrive as values up to 255.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(GlVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(GlVertex, uv)));
        glBindVertexArray(0);
    }

    /// Brings a texture's GPU copy up to date; false when it has none to show.
    bool SyncTexture(const Texture& texture) {
        detail::GpuTexture& g = texture.gpu();
        // Names made by another backend mean nothing in this one, so the record is forgotten, not
        // deleted, and the texture is built afresh here.
        if (g.owner.lock() != garbage_) {
            g = detail::GpuTexture{};
            g.owner = garbage_;
        }
        if (texture.isRenderTexture()) return g.texture != 0; // drawn by its camera
        if (!g.texture) {
            glGenTextures(1, &g.texture);
            glBindTexture(GL_TEXTURE_2D, g.texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            texture.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
        if (g.version != texture.version()) {
            // Our pixels run top-down; texture rows start at the bottom (v = 0).
            const int w = texture.width(), h = texture.height();
            // Four bytes per RGBA pixel. The loop mirrors the rows: with a height of 4, source row
            // 0 goes to staging row 3 and row 3 to row 0.
            const std::size_t row = static_cast<std::size_t>(w) * 4;
            textureStaging_.resize(row * h);
            for (int y = 0; y < h; ++y)
                std::memcpy(&textureStaging_[row * (h - 1 - y)], &texture.pixels()[row * y], row);
            glBindTexture(GL_TEXTURE_2D, g.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         textureStaging_.data());
            // The mipmap filter needs a complete chain of levels, and the upload above replaced
            // only level 0, so the smaller levels are rebuilt after each upload.
            if (texture.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
            g.version = texture.version();
        }
        return true;
    }

    // Binds the render texture's framebuffer, creating its colour texture and depth buffer first
    // when it has none from this backend or its size has changed. Returns false when the
    // framebuffer turns out incomplete.
    bool BindTarget(RenderTexture& texture) {
        detail::GpuTarget& t = texture.target();
        detail::GpuTexture& colour = texture.gpu();
        if (t.owner.lock() != garbage_ || t.width != texture.width() || t.height != texture.height()) {
            // Objects this backend made are queued for deletion before the records are
            // overwritten, as their names would otherwise be lost. Those of another backend are
            // left alone, because deleting their numbers here could hit unrelated objects.
            if (t.owner.lock() == garbage_) {
                garbage_->Add(t);
                garbage_->Add(colour);
            }
            t = detail::GpuTarget{};
            colour = detail::GpuTexture{};
            t.owner = garbage_;
            colour.owner = garbage_;
            t.width = texture.width();
            t.height = texture.height();
            glGenTextures(1, &colour.texture);
            glBindTexture(GL_TEXTURE_2D, colour.texture);
            // Null pixels reserve storage without filling it; the contents are undefined until a
            // pass clears or draws them.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glGenRenderbuffers(1, &t.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
            glGenFramebuffers(1, &t.framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour.texture, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                Log::Error("the render texture " + texture.name + " cannot be drawn into");
                glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
                return false;
            }
        }
        // A texture drawn last frame (the minimap's picture in the HUD) may still be bound: drawing into
        // it while it is would be a feedback loop, which WebGL refuses outright.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        return true;
    }

    // Builds the multisampled colour and depth buffers that screen passes draw into. If the
    // combination is incomplete, everything is dropped and screenFbo_ goes back to 0, so drawing
    // goes directly to the window.
    void MakeScreenTarget(int width, int height, int samples) {
        msaaWidth_ = width;
        msaaHeight_ = height;
        glGenRenderbuffers(1, &msaaColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &msaaDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &screenFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Warning("multisampling is not available; drawing without it");
            DropScreenTarget();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Can be called when nothing exists. The names are zeroed so that a second call deletes
    // nothing, and 0 in screenFbo_ sends passes to the window and makes EndFrame skip its blit.
    void DropScreenTarget() {
        if (screenFbo_) glDeleteFramebuffers(1, &screenFbo_);
        if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
        if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
        screenFbo_ = msaaColor_ = msaaDepth_ = 0;
        msaaWidth_ = msaaHeight_ = 0;
    }

    void MakeShadowMap() {
        glGenTextures(1, &shadowTexture_);
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a shadow sampler return the result of a comparison instead of the depth: 1 where
        // the tested depth is at most the stored one, so nothing nearer the light blocks it. With
        // linear filtering the driver may blend neighbouring results, which softens shadow edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
        // The framebuffer has depth only, so drawing and reading of colour are switched off; some
        // desktop drivers otherwise call it incomplete. glDrawBuffers is used because ES has no
        // glDrawBuffer.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Reads the bound read framebuffer into tightly packed RGBA, top row first. The caller binds
    // the framebuffer beforehand; the output is resized to width * height * 4 bytes, so 2 x 3
    // pixels need 24.
    void ReadFlipped(int width, int height, std::vector<std::uint8_t>& rgba) {
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        readStaging_.resize(row * height);
        rgba.resize(row * height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, readStaging_.data());
        // GL rows run bottom-up; ours top-down.
        for (int y = 0; y < height; ++y)
            std::memcpy(&rgba[row * y], &readStaging_[row * (height - 1 - y)], row);
    }

    GLuint surface_ = 0, depth_ = 0;
    SurfaceUniforms u_{};
    /// The look's uniforms: textures on the world's planes, the outline's eye.
    struct {
        GLint worldUV, viewPosition, outline;
    } look_{};
    GLint depthModel_ = -1, depthViewProjection_ = -1;
    GLint maxSamples_ = 0;
    int width_ = 0, height_ = 0;
    int msaaSamples_ = 0, msaaWidth_ = 0, msaaHeight_ = 0;
    GLuint screenFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0; ///< 0: the window's own framebuffer
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    // The first says whether the shadow map was drawn this frame, the second whether the current
    // pass uses it.
    bool shadowReady_ = false, shadowOn_ = false;
    // Blend state of the last draw: 1 blended, 0 opaque, -1 unknown, which forces the next draw to
    // set it.
    int blendOn_ = -1;
    bool cuttableOn_ = true, throughWallsOn_ = false;
    PassInfo pass_;
    // These buffers keep their memory between calls, so repeated uploads and readbacks seldom
    // allocate.
    std::vector<GlVertex> staging_;
    std::vector<std::uint8_t> textureStaging_, readStaging_;
};

} // namespace

// Returns null with the error set when Init fails; the half-built backend is destroyed on the way
// out, deleting any program it had made.
std::unique_ptr<RenderBackend> CreateGlRenderBackend(std::string& error) {
    auto backend = std::make_unique<GlBackend>();
    if (!backend->Init(error)) return nullptr;
    return backend;
}

} // namespace hp
