#pragma once

namespace engine::gl_state {

// True while a renderer holds a current GL context (Texture::SetGlAvailable).
bool Available();
// Bumped whenever the GL context goes away: GL names made under an older number belong
// to a dead context and must not be used or deleted.
unsigned Generation();

}  // namespace engine::gl_state
