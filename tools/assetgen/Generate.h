#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace assetgen {

inline constexpr std::uint32_t DefaultSeed = 20240611u;

// Writes every generated 3D asset below `assetsRoot`: Models/Clean, Models/Guns,
// Models/Street, Textures/Dirt, Textures/Brush.png, Textures/Grime.png and
// Data/StreetLayout.json. False with the reason when a file cannot be written.
bool GenerateAll(const std::filesystem::path& assetsRoot, std::uint32_t seed, std::string* error);

// Preview pictures for judging the content by eye: every model from a three-quarter
// view (mission objects with their dirt), their atlases, and the street from every
// player start.
bool RenderPreviews(const std::filesystem::path& assetsRoot, const std::filesystem::path& outDir,
                    std::string* error);

}  // namespace assetgen
