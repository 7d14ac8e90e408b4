#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/assets/MeshData.h"

namespace engine {

// On-disk mesh, extension ".mesh". Little-endian binary:
//   magic "JWMESH\0\0" (8 bytes), u32 version (1), u32 flags (bit 0 uvs, bit 1 colours),
//   u32 vertexCount, u32 indexCount, u32 markerCount,
//   positions (3 f32 each), normals (3 f32 each), [uvs (2 f32)], [colours (4 f32)],
//   indices (u32 each, a multiple of three, each below vertexCount),
//   markers: u16 name length, name bytes, position (3 f32), forward (3 f32).
// Every count is checked against the bytes actually left before anything is allocated.
inline constexpr std::uint32_t MeshFileVersion = 1;

std::optional<MeshData> ReadMeshFile(const std::filesystem::path& path, std::string* error);
bool WriteMeshFile(const std::filesystem::path& path, const MeshData& mesh, std::string* error);

// The same format in memory, for callers that already hold the bytes.
std::optional<MeshData> ParseMeshBytes(const std::string& bytes, std::string* error);
std::optional<std::string> SerializeMesh(const MeshData& mesh, std::string* error);

}  // namespace engine
