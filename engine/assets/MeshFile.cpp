/*
 * Converts a MeshData to and from a binary layout and moves it to and from disk. The bytes are a
 * fixed header, then positions, normals, optional uvs, optional colours and indices as whole
 * arrays, then the markers; ParseMeshBytes and SerializeMesh must keep to the same order.
 * ReadMeshFile loads the file into memory and hands it to the parser, and WriteMeshFile serializes
 * before it touches the disk. Each step stops at the first fault, puts a text in `error` if the
 * caller passed one, and returns an empty result or false.
 */
#include "engine/assets/MeshFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace engine {

// Values are copied with memcpy in both directions, so the byte order in the file is that of the
// machine.
static_assert(std::endian::native == std::endian::little,
              "mesh files are little-endian; add byte swapping for this platform");

namespace {

// An array of exactly eight bytes, not a C string: it is written and compared by size, so the two
// zeros count as well.
constexpr char Magic[8] = {'J', 'W', 'M', 'E', 'S', 'H', '\0', '\0'};
// A set bit means the optional array is in the file. A clear bit means it takes no bytes at all.
constexpr std::uint32_t FlagUvs = 1u << 0;
constexpr std::uint32_t FlagColors = 1u << 1;
// The parser refuses any bit outside this mask, so a new flag has to be added here too.
constexpr std::uint32_t KnownFlags = FlagUvs | FlagColors;
// The magic plus five 32-bit fields (version, flags, vertex, index and marker counts), 28 bytes.
constexpr std::size_t HeaderSize = 8 + 4 * 5;

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Reads from a byte string; every read checks what is left first.
class Reader {
  public:
    // Keeps a reference, so the string must outlive the reader.
    explicit Reader(const std::string& bytes) : _bytes(bytes) {}

    std::size_t Left() const { return _bytes.size() - _pos; }
    // Compares with what is left instead of adding to the position, so a huge count cannot
    // overflow the sum.
    bool Has(std::uint64_t count) const { return count <= Left(); }

    // Neither Read nor ReadRaw tests the length; the caller must have covered the bytes with Has.
    template <class T>
    T Read() {
        T value;
        // memcpy rather than a pointer cast, because marker names of odd length leave later values
        // unaligned.
        std::memcpy(&value, _bytes.data() + _pos, sizeof(T));
        _pos += sizeof(T);
        return value;
    }
    void ReadRaw(void* out, std::size_t count) {
        std::memcpy(out, _bytes.data() + _pos, count);
        _pos += count;
    }

  private:
    const std::string& _bytes;
    std::size_t _pos = 0;
};

template <class T>
void Append(std::string& out, const T& value) {
    // Copies the object's bytes as they are, so T must be trivially copyable and free of padding.
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

// An empty vector passes, which lets the parser call this for absent uvs and colours.
template <class Vec>
bool AllFinite(const std::vector<Vec>& values) {
    for (const auto& v : values) {
        for (int i = 0; i < Vec::length(); ++i) {
            if (!std::isfinite(v[i])) return false;
        }
    }
    return true;
}

template <class Vec>
void ReadVectors(Reader& in, std::vector<Vec>& out, std::uint32_t count) {
    // Sized before the raw copy, which fills the elements directly. The caller has already checked
    // that the bytes are there.
    out.resize(count);
    if (count > 0) in.ReadRaw(out.data(), sizeof(Vec) * count);
}

// Returns the text of the first fault, or nothing if the mesh fits the format. The size limits
// match the width of the stored fields: 32 bits for counts, 16 bits for a name length, so at most
// 65535 bytes.
std::optional<std::string> CheckMesh(const MeshData& mesh) {
    const std::size_t n = mesh.positions.size();
    if (n > std::numeric_limits<std::uint32_t>::max()) return "too many vertices";
    if (mesh.normals.size() != n) return "normals count differs from positions";
    if (!mesh.uvs.empty() && mesh.uvs.size() != n) return "uv count differs from positions";
    if (!mesh.colors.empty() && mesh.colors.size() != n)
        return "colour count differs from positions";
    if (mesh.indices.size() % 3 != 0) return "index count is not a multiple of three";
    if (mesh.indices.size() > std::numeric_limits<std::uint32_t>::max()) return "too many indices";
    for (std::uint32_t index : mesh.indices) {
        // With no vertices every index is out of range, so an empty mesh must have no indices
        // either.
        if (index >= n) return "index " + std::to_string(index) + " out of range";
    }
    if (mesh.markers.size() > std::numeric_limits<std::uint32_t>::max()) return "too many markers";
    for (const auto& marker : mesh.markers) {
        if (marker.name.size() > std::numeric_limits<std::uint16_t>::max()) {
            return "marker name too long";
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<MeshData> ParseMeshBytes(const std::string& bytes, std::string* error) {
    Reader in(bytes);
    if (!in.Has(HeaderSize)) {
        SetError(error, "truncated header (" + std::to_string(bytes.size()) + " bytes)");
        return std::nullopt;
    }
    char magic[8];
    in.ReadRaw(magic, sizeof(magic));
    if (std::memcmp(magic, Magic, sizeof(Magic)) != 0) {
        SetError(error, "not a mesh file (bad magic)");
        return std::nullopt;
    }
    // Each field is read in a statement of its own, since these calls advance the position and
    // must run in file order.
    const auto version = in.Read<std::uint32_t>();
    const auto flags = in.Read<std::uint32_t>();
    const auto vertexCount = in.Read<std::uint32_t>();
    const auto indexCount = in.Read<std::uint32_t>();
    const auto markerCount = in.Read<std::uint32_t>();
    if (version != MeshFileVersion) {
        SetError(error, "unsupported version " + std::to_string(version));
        return std::nullopt;
    }
    // An unknown flag could stand for data the parser cannot step over, which would shift
    // everything after it.
    if ((flags & ~KnownFlags) != 0) {
        SetError(error, "unknown flags " + std::to_string(flags));
        return std::nullopt;
    }
    if (indexCount % 3 != 0) {
        SetError(error,
                 "index count " + std::to_string(indexCount) + " is not a multiple of three");
        return std::nullopt;
    }
    const bool hasUvs = (flags & FlagUvs) != 0;
    const bool hasColors = (flags & FlagColors) != 0;
    // Sizes in 64 bits so a huge count cannot wrap around before the check.
    const std::uint64_t perVertex = 12 + 12 + (hasUvs ? 8 : 0) + (hasColors ? 16 : 0);
    // For 3 vertices with uvs and 3 indices: 32 * 3 + 4 * 3 = 108 bytes. Even the largest 32-bit
    // counts stay far below the 64-bit limit.
    const std::uint64_t arrays = perVertex * vertexCount + 4ull * indexCount;
    // Each marker needs at least its name length, position and forward.
    const std::uint64_t markersMin = (2ull + 24ull) * markerCount;
    // Done before any resize, so a bad count is refused instead of causing a large allocation.
    // This also covers the unchecked array reads below.
    if (!in.Has(arrays) || !in.Has(arrays + markersMin)) {
        SetError(error, "truncated: counts (" + std::to_string(vertexCount) + " vertices, " +
                            std::to_string(indexCount) + " indices, " +
                            std::to_string(markerCount) + " markers) need more than the " +
                            std::to_string(bytes.size()) + " bytes of the file");
        return std::nullopt;
    }

    MeshData mesh;
    ReadVectors(in, mesh.positions, vertexCount);
    ReadVectors(in, mesh.normals, vertexCount);
    if (hasUvs) ReadVectors(in, mesh.uvs, vertexCount);
    if (hasColors) ReadVectors(in, mesh.colors, vertexCount);
    mesh.indices.resize(indexCount);
    if (indexCount > 0) in.ReadRaw(mesh.indices.data(), 4ull * indexCount);
    // After this, users of the mesh can look up positions by index without testing the range.
    for (std::uint32_t index : mesh.indices) {
        if (index >= vertexCount) {
            SetError(error, "index " + std::to_string(index) + " out of range (" +
                                std::to_string(vertexCount) + " vertices)");
            return std::nullopt;
        }
    }
    if (!AllFinite(mesh.positions) || !AllFinite(mesh.normals) || !AllFinite(mesh.uvs) ||
        !AllFinite(mesh.colors)) {
        SetError(error, "vertex data holds a non-finite number");
        return std::nullopt;
    }

    mesh.markers.reserve(markerCount);
    for (std::uint32_t m = 0; m < markerCount; ++m) {
        // Still needed after the total check, which counted no name bytes. With two markers and 52
        // bytes left, a 20-byte name makes the first take 46, leaving 6: enough for the second
        // name length but not for its vectors.
        if (!in.Has(2)) {
            SetError(error, "truncated marker " + std::to_string(m));
            return std::nullopt;
        }
        const auto nameLength = in.Read<std::uint16_t>();
        if (!in.Has(std::uint64_t{nameLength} + 24)) {
            SetError(error, "truncated marker " + std::to_string(m));
            return std::nullopt;
        }
        MeshData::Marker marker;
        marker.name.resize(nameLength);
        if (nameLength > 0) in.ReadRaw(marker.name.data(), nameLength);
        in.ReadRaw(&marker.position, 12);
        in.ReadRaw(&marker.forward, 12);
        // One sum tests all six numbers, since NaN and infinity carry through addition and
        // opposite infinities give NaN.
        if (!std::isfinite(marker.position.x + marker.position.y + marker.position.z +
                           marker.forward.x + marker.forward.y + marker.forward.z)) {
            // By number: the name is file bytes, not text fit for a log line.
            SetError(error, "marker " + std::to_string(m) + " holds a non-finite number");
            return std::nullopt;
        }
        mesh.markers.push_back(std::move(marker));
    }
    // The counts must account for every byte, so extra data is an error, not ignored.
    if (in.Left() != 0) {
        SetError(error, std::to_string(in.Left()) + " unexpected bytes after the last marker");
        return std::nullopt;
    }
    return mesh;
}

std::optional<std::string> SerializeMesh(const MeshData& mesh, std::string* error) {
    if (auto fault = CheckMesh(mesh)) {
        SetError(error, *fault);
        return std::nullopt;
    }
    std::uint32_t flags = 0;
    // CheckMesh has passed, so an array that is not empty has one entry per vertex, which is what
    // the flag tells the parser.
    if (!mesh.uvs.empty()) flags |= FlagUvs;
    if (!mesh.colors.empty()) flags |= FlagColors;

    std::string out;
    out.append(Magic, sizeof(Magic));
    // Written at its declared width, which has to be the four bytes the parser reads.
    Append(out, MeshFileVersion);
    Append(out, flags);
    Append(out, static_cast<std::uint32_t>(mesh.positions.size()));
    Append(out, static_cast<std::uint32_t>(mesh.indices.size()));
    Append(out, static_cast<std::uint32_t>(mesh.markers.size()));
    // Writes elements back to back, without a count, since the header already holds it. An empty
    // vector is left out because its data pointer may be null.
    auto appendArray = [&out](const auto& values) {
        if (values.empty()) return;
        out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(values[0]));
    };
    appendArray(mesh.positions);
    appendArray(mesh.normals);
    appendArray(mesh.uvs);
    appendArray(mesh.colors);
    appendArray(mesh.indices);
    for (const auto& marker : mesh.markers) {
        // The name has no terminator; this length is the only thing that tells the parser where it
        // ends.
        Append(out, static_cast<std::uint16_t>(marker.name.size()));
        out.append(marker.name);
        Append(out, marker.position);
        Append(out, marker.forward);
    }
    return out;
}

std::optional<MeshData> ReadMeshFile(const std::filesystem::path& path, std::string* error) {
    // Binary mode, as text mode would translate line endings on some platforms and damage the
    // data.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        SetError(error, "cannot open " + path.string());
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << file.rdbuf();
    // Only a real read error stops here. An empty file goes on to the parser, which reports a
    // truncated header of 0 bytes.
    if (file.bad()) {
        SetError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    // Kept apart from `error` so the path can be put in front of the parser's message.
    std::string parseError;
    auto mesh = ParseMeshBytes(buffer.str(), &parseError);
    if (!mesh) SetError(error, path.string() + ": " + parseError);
    return mesh;
}

bool WriteMeshFile(const std::filesystem::path& path, const MeshData& mesh, std::string* error) {
    auto bytes = SerializeMesh(mesh, error);
    if (!bytes) return false;
    // Write beside the target and rename, so a failed write never leaves half a file.
    std::filesystem::path temp = path;
    // Added to the full name, so "gun.mesh" becomes "gun.mesh.tmp" in the same directory, and the
    // rename need not cross file systems.
    temp += ".tmp";
    {
        // The enclosing block closes the file before the rename, which Windows refuses for a file
        // still open this way.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) {
            SetError(error, "cannot write " + temp.string());
            return false;
        }
        file.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        // Pushes buffered bytes out so that a full disk shows up in the test below and not in the
        // destructor, where it would go unnoticed.
        file.flush();
        if (!file) {
            SetError(error, "cannot write " + temp.string());
            // A failed removal is dropped, so the caller sees the write error that came first.
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // The message must be built before remove, which overwrites `ec`.
        SetError(error, "cannot rename " + temp.string() + ": " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
