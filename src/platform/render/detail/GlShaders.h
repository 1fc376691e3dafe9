#pragma once
// The shaders, written once in the subset GLSL 3.30 core and GLSL ES 3.00 share; only the first lines
// (version and default precisions) differ, so the renderer can move to phones as it is.

#include <string>

namespace hp::detail {

enum class ShaderDialect { Desktop330, Es300 };

struct ShaderSources {
    std::string vertex, fragment;
};

/// The lit (or unlit) colour program.
ShaderSources SurfaceShader(ShaderDialect dialect);
/// The depth-only program of the shadow pass.
ShaderSources DepthShader(ShaderDialect dialect);

/// Compiles and links a program on the current context; 0 with `log` filled when it fails.
unsigned BuildProgram(const ShaderSources& sources, std::string& log);

} // namespace hp::detail
