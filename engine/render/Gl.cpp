/*
 * Holds what differs between the two GL builds: the opening lines of a shader and the test of
 * whether the current context is new enough.
 */
#include "engine/render/Gl.h"

#include <cstdio>

namespace engine::gl {

const char* ShaderPrelude(Stage stage) {
#ifdef JW_GLES
    return stage == Stage::Vertex
               ? "#version 300 es\n"
               : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
    (void)stage;
    return "#version 330 core\n";
#endif
}

bool ContextSupported(std::string& why) {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::string version = text ? text : "";
#ifdef JW_GLES
    // "OpenGL ES 3.0 (WebGL 2.0 ...)"
    int major = 0;
    if (std::sscanf(version.c_str(), "OpenGL ES %d", &major) == 1 && major >= 3) return true;
    why = "OpenGL ES 3.0 (WebGL 2) is needed, the context offers '" + version + "'";
    return false;
#else
    // epoxy reports ten times the major version plus the minor, so 33 is 3.3; the second test
    // turns away ES contexts.
    int v = epoxy_gl_version();
    if (v >= 33 && epoxy_is_desktop_gl() != 0) return true;
    why = "OpenGL 3.3 core is needed, the context offers '" + version + "'";
    return false;
#endif
}

}  // namespace engine::gl
