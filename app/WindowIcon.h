#pragma once

#include <filesystem>

#include "engine/platform/Platform.h"

namespace app {

// Where the window's icon lives in the content (the same picture the install puts in the
// desktop's icon theme).
inline constexpr const char* WindowIconPath = "Sprites/Icon.png";

// The PNG as the window system wants it (top row first); empty, with a log line, when the
// file cannot be read, so the window opens with the system's default icon.
engine::WindowIcon LoadWindowIcon(const std::filesystem::path& png);

}  // namespace app
