#pragma once

// The one GL entry point of the renderer. The build picks the API: desktop OpenGL 3.3 core
// through libepoxy, or OpenGL ES 3.0 (WebGL 2 in the browser), whose headers declare the
// functions directly. The renderer uses only what both have.
#if defined(__EMSCRIPTEN__) || defined(JW_GLES)
#include <GLES3/gl3.h>
#ifndef JW_GLES
#define JW_GLES 1
#endif
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace engine::gl {

enum class Stage { Vertex, Fragment };

// The lines every shader source starts with: the GLSL version of the build's API and, on
// GLES, the default precision (fragment shaders have none of their own).
const char* ShaderPrelude(Stage stage);

// The version the current context reports and whether it is one this build can draw with
// (3.3 core on the desktop, ES 3.0 or later elsewhere). `why` says what is missing.
bool ContextSupported(std::string& why);

}  // namespace engine::gl
