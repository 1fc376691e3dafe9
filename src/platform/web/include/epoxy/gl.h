#pragma once
// The web build's stand-in for libepoxy's header: the browser's GL is WebGL 2, an OpenGL ES 3.0 that is
// linked directly, so its own header declares every entry point the renderer calls.

#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
