/*
 * Puts together the GLSL for a lit surface pass and a position-only depth pass, and turns such a
 * pair into a linked GL program. The stage bodies carry no version line; Prefix supplies it, so
 * one body serves both dialects. BuildProgram runs both stages through Compile, links them and
 * returns the program's name, or 0 with the driver's message appended to the log. It needs a
 * current GL context, while the source strings can be assembled without one.
 */
#include "platform/render/detail/GlShaders.h"

#include <epoxy/gl.h>

#include <vector>

namespace hp::detail {

namespace {

// The version line has to open the source, ahead of the stage body. ES 3.00 has no default float
// precision in fragment shaders and none for sampler2DShadow, so without these lines the surface
// fragment stage would not compile there.
std::string Prefix(ShaderDialect dialect) {
    if (dialect == ShaderDialect::Es300)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp "
               "sampler2DShadow;\n";
    return "#version 330 core\n";
}

// The attribute locations are fixed here, so vertex arrays must be bound to 0 to 3 in this order.
// WorldPlane merely compares the normal's components, so an unnormalised vNormal is fine: (0.9, 0,
// 0.1) is a wall facing x and takes z and y.
const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec4 uUVTransform; // scale in xy, offset in zw
uniform int uWorldUV;      // lay the texture on the world's planes, in metres

out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
out vec4 vShadowPosition;
out vec3 vWorld;

// Floors take x and z, walls their run along the dominant axis and their height.
vec2 WorldPlane(vec3 p, vec3 n) {
    vec3 a = abs(n);
    if (a.y >= a.x && a.y >= a.z) return p.xz;
    return a.x >= a.z ? vec2(p.z, p.y) : vec2(p.x, p.y);
}

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    vUV = (uWorldUV == 1 ? WorldPlane(world.xyz, vNormal) : aUV) * uUVTransform.xy + uUVTransform.zw;
    vShadowPosition = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// CutAway compares a coverage value with a 4 by 4 pattern of thresholds from 1/32 to 31/32, so 0
// is discarded in every pixel and 1 in none. For a tube of radius 1, a fragment 0.8 from the axis
// gets smoothstep(0.6, 1, 0.8) = 0.5 and loses 8 pixels in 16. The array sizes and the loop bound
// of 8 must change together. Points outside the shadow map count as sunlit.
const char* kSurfaceFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
in vec4 vShadowPosition;
in vec3 vWorld;

uniform vec4 uColor;
uniform vec3 uToLight;     // unit, towards the sun
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uUnlit;
uniform int uUseTexture;
uniform int uUseShadow;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform vec3 uViewPosition;
uniform int uOutline;
// The see-through cut (SeeThrough.h): tubes from the eye to the points kept in sight.
uniform vec3 uEye;
uniform int uCutCount;
uniform vec4 uCut[8];        // xyz the point, w the tube's radius
uniform float uCutKeep[8];   // nothing lower is cut
uniform int uCuttable;
uniform float uAlphaScale;   // faint second draws through walls

out vec4 fragColor;

const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                   3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);

// Cuts whole inside 0.6 of a tube's radius and dithers out to its rim, so the hole reads as a fade;
// the 0.6 m in front of a point are its own (as SeeThrough.cpp).
void CutAway() {
    if (uCuttable == 0 || uCutCount == 0) return;
    ivec2 cell = ivec2(gl_FragCoord.xy) % 4;
    float threshold = (kBayer[cell.y * 4 + cell.x] + 0.5) / 16.0;
    vec3 toFragment = vWorld - uEye;
    for (int k = 0; k < 8; ++k) {
        if (k >= uCutCount) break;
        if (vWorld.y < uCutKeep[k]) continue;
        vec3 axis = uCut[k].xyz - uEye;
        float len = length(axis);
        if (len <= 0.6) continue;
        axis /= len;
        float along = dot(toFragment, axis);
        if (along <= 0.0 || along > len - 0.6) continue;
        float off = length(toFragment - axis * along);
        float kept = smoothstep(uCut[k].w * 0.6, uCut[k].w, off);
        if (kept < threshold) discard;
    }
}

float Sunlit() {
    vec3 p = vShadowPosition.xyz / vShadowPosition.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float z = p.z - 0.0015;
    // Four taps of hardware-filtered comparisons: soft enough edges for a school's furniture.
    float s = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, z));
    return s * 0.25;
}

void main() {
    CutAway();
    vec4 base = uColor * vColor;
    if (uUseTexture == 1) base *= texture(uTexture, vUV);
    base.a *= uAlphaScale;
    if (uUnlit == 1) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(vNormal);
    float lambert = max(dot(n, uToLight), 0.0);
    // Soft toon: the light comes in two broad steps with soft edges rather than a smooth ramp.
    float diffuse = smoothstep(0.0, 0.15, lambert) * 0.55 + smoothstep(0.35, 0.65, lambert) * 0.45;
    if (uUseShadow == 1) diffuse *= Sunlit();
    // Sky light from above, warmer light bounced off the ground from below.
    vec3 ambient = mix(uAmbient * vec3(0.95, 0.9, 0.84), uAmbient, n.y * 0.5 + 0.5);
    // The steps light a face fuller than its angle would; 0.8 keeps the sunlit floor as bright as before.
    vec3 lit = base.rgb * (ambient + uLightColor * diffuse * 0.8);
    // Rounded shapes darken where they turn away from the eye: an outline that costs no second draw.
    if (uOutline == 1) {
        float facing = abs(dot(n, normalize(uViewPosition - vWorld)));
        lit *= mix(0.35, 1.0, smoothstep(0.15, 0.4, facing));
    }
    fragColor = vec4(lit, base.a);
}
)";

// Uses the same uniform names as the surface stage for the model and view-projection matrices, and
// needs just the position at location 0.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
)";

const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Returns a shader the caller must delete, or 0 after deleting the failed one itself and adding
// the stage and the driver's text to the log.
GLuint Compile(GLenum stage, const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the closing zero and may be 0 when there is no log. Keeping
        // at least one zeroed char makes data() a valid empty string in that case.
        std::vector<char> text2(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, length, nullptr, text2.data());
        log +=
            (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + std::string(text2.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

ShaderSources SurfaceShader(ShaderDialect dialect) {
    return {Prefix(dialect) + kSurfaceVertex, Prefix(dialect) + kSurfaceFragment};
}

ShaderSources DepthShader(ShaderDialect dialect) {
    return {Prefix(dialect) + kDepthVertex, Prefix(dialect) + kDepthFragment};
}

unsigned BuildProgram(const ShaderSources& sources, std::string& log) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, sources.vertex, log);
    // A failed vertex stage skips this one, so the log then holds a single error; if this stage
    // fails instead, the vertex shader still has to be released below.
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, sources.fragment, log) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL keeps an attached shader alive until its program goes, so dropping the names now is fine
    // whether or not the link worked, and deleting the program later frees them too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program, length, nullptr, text.data());
        log += "link: " + std::string(text.data());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace hp::detail
