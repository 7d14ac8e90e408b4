/*
 * Reads a PNG through the engine's texture loader, whose pixels start at the bottom row, and
 * copies them row by row into an icon that starts at the top.
 */
#include "app/WindowIcon.h"

#include <algorithm>

#include "engine/render/Texture.h"

namespace app {

engine::WindowIcon LoadWindowIcon(const std::filesystem::path& png) {
    engine::WindowIcon icon;
    auto tex = engine::Texture::LoadFile(png);
    if (!tex) return icon;
    const int w = tex->Width(), h = tex->Height();
    const auto& bottomFirst = tex->GetPixels();
    icon.size = {w, h};
    icon.rgba.resize(bottomFirst.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // With h = 3, y = 0 takes source row 2 and y = 2 takes row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(bottomFirst.begin() + static_cast<std::ptrdiff_t>(row * (h - 1 - y)), row,
                    icon.rgba.begin() + static_cast<std::ptrdiff_t>(row * y));
    return icon;
}

}  // namespace app
