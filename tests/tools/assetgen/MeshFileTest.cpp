/*
 * Checks the mesh format through its two ways in and out: bytes in memory and files on disk. The
 * tests start from the same small quad built by SampleMesh, which Bytes turns into a valid byte
 * string. That string is either parsed back and compared field by field, or altered at a known
 * offset and expected to fail with a message. The offsets are written out by hand, so a change to
 * the header or to the order of the data blocks has to be carried into the damage cases as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/assets/MeshFile.h"
#include "tests/common/ScratchDir.h"

namespace {

// Builds a unit quad of four vertices from two triangles that share the diagonal 0-2. A layout
// that is switched off leaves its vector empty, which is how a mesh says it has no uvs or colours.
// The second marker has an empty name so that a zero-length name is covered too.
engine::MeshData SampleMesh(bool uvs, bool colours) {
    engine::MeshData m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m.normals.assign(4, {0, 0, -1});
    if (uvs) m.uvs = {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}};
    if (colours) m.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0.5f}};
    m.indices = {0, 1, 2, 0, 2, 3};
    m.markers.push_back({"SprayPos", {0.1f, 0.2f, 0.3f}, {0, 0, 1}});
    m.markers.push_back({"", {0, 0, 0}, {1, 0, 0}});
    return m;
}

// Floats are compared exactly, since storing and loading must not change a single bit of these
// values.
void ExpectSame(const engine::MeshData& a, const engine::MeshData& b) {
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.uvs, b.uvs);
    EXPECT_EQ(a.colors, b.colors);
    EXPECT_EQ(a.indices, b.indices);
    // Has to be an ASSERT: the loop indexes both lists by the length of the first. It leaves only
    // this helper, not the calling test.
    ASSERT_EQ(a.markers.size(), b.markers.size());
    for (std::size_t i = 0; i < a.markers.size(); ++i) {
        EXPECT_EQ(a.markers[i].name, b.markers[i].name);
        EXPECT_EQ(a.markers[i].position, b.markers[i].position);
        EXPECT_EQ(a.markers[i].forward, b.markers[i].forward);
    }
}

// A failed write is recorded as a test failure but does not stop the caller, which goes on with an
// empty string.
std::string Bytes(const engine::MeshData& m) {
    std::string error;
    auto bytes = engine::SerializeMesh(m, &error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or("");
}

// Copies the value in the machine's own byte order. The caller must keep offset + 4 within the
// string, as nothing is checked here.
void PutU32(std::string& s, std::size_t offset, std::uint32_t v) {
    std::memcpy(&s[offset], &v, 4);
}

}  // namespace

TEST(MeshFile, RoundTripsEveryLayout) {
    for (bool uvs : {false, true}) {
        for (bool colours : {false, true}) {
            SCOPED_TRACE(testing::Message() << "uvs " << uvs << " colours " << colours);
            const auto mesh = SampleMesh(uvs, colours);
            std::string error;
            auto back = engine::ParseMeshBytes(Bytes(mesh), &error);
            ASSERT_TRUE(back) << error;
            ExpectSame(mesh, *back);
        }
    }
}

TEST(MeshFile, WritesAndReadsFiles) {
    const ::testkit::ScratchDir dir("jw-meshfile");
    const auto file = dir / "quad.mesh";
    const auto mesh = SampleMesh(true, true);
    std::string error;
    ASSERT_TRUE(engine::WriteMeshFile(file, mesh, &error)) << error;
    // No temporary file may be left beside the finished mesh after a successful write.
    EXPECT_FALSE(std::filesystem::exists(dir / "quad.mesh.tmp"));
    auto back = engine::ReadMeshFile(file, &error);
    ASSERT_TRUE(back) << error;
    ExpectSame(mesh, *back);

    EXPECT_FALSE(engine::ReadMeshFile(dir / "missing.mesh", &error));
    EXPECT_NE(error.find("missing.mesh"), std::string::npos) << error;
}

TEST(MeshFile, RefusesToWriteInconsistentMeshes) {
    struct Case {
        const char* name;
        void (*damage)(engine::MeshData&);
    };
    // The quad has 4 vertices, so 3 is the highest valid index and 4 is the first bad one. Adding
    // one index makes 7, which is not a whole number of triangles.
    const Case cases[] = {
        {"normals missing", [](engine::MeshData& m) { m.normals.pop_back(); }},
        {"uvs short", [](engine::MeshData& m) { m.uvs.pop_back(); }},
        {"colours short", [](engine::MeshData& m) { m.colors.resize(1); }},
        {"index out of range", [](engine::MeshData& m) { m.indices[4] = 4; }},
        {"index count", [](engine::MeshData& m) { m.indices.push_back(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh mesh for each case, so only one thing is wrong at a time.
        auto mesh = SampleMesh(true, true);
        c.damage(mesh);
        std::string error;
        EXPECT_FALSE(engine::SerializeMesh(mesh, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(MeshFile, DamagedBytesGiveAnErrorNotACrash) {
    const std::string good = Bytes(SampleMesh(true, true));
    const std::size_t vertexCountAt = 16, indexCountAt = 20, markerCountAt = 24;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The good bytes with one 32-bit field overwritten.
    auto withU32 = [&](std::size_t at, std::uint32_t value) {
        std::string s = good;
        PutU32(s, at, value);
        return s;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", ""});
    // The header is 28 bytes long; 20 bytes end just before the index count.
    cases.push_back({"header cut", good.substr(0, 20)});
    cases.push_back({"garbage", std::string(200, '\x5a')});
    {
        std::string s = good;
        s[0] = 'X';
        cases.push_back({"bad magic", s});
    }
    cases.push_back({"future version", withU32(8, 7)});
    cases.push_back({"unknown flag", withU32(12, 0x80)});
    cases.push_back({"huge vertex count", withU32(vertexCountAt, 0xffffffffu)});
    cases.push_back(
        {"huge index count (not a multiple of three)", withU32(indexCountAt, 0xfffffffcu)});
    // 4294967289 is 3 x 1431655763, so a check for whole triangles lets it through and the refusal
    // has to come from comparing the count with the bytes present.
    cases.push_back({"huge index count", withU32(indexCountAt, 0xfffffff9u)});
    cases.push_back({"huge marker count", withU32(markerCountAt, 0x7fffffffu)});
    // First index of the index block points past the vertices.
    const std::size_t indicesAt = 28 + 4 * (12 + 12 + 8 + 16);
    cases.push_back({"index out of range", withU32(indicesAt, 99)});
    {
        std::string s = good;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Byte 28 is the x of the first position, directly after the header.
        std::memcpy(&s[28], &nan, 4);
        cases.push_back({"NaN position", s});
    }
    {
        std::string s = good;
        // The first marker's name length claims more bytes than are left.
        const std::size_t markersAt = 28 + 4 * (12 + 12 + 8 + 16) + 6 * 4;
        // The length field is 16 bits wide, so only two bytes are overwritten. It sits after the
        // six 4-byte indices, at 220 + 24 = 244.
        const std::uint16_t len = 60000;
        std::memcpy(&s[markersAt], &len, 2);
        cases.push_back({"marker name past the end", s});
    }
    cases.push_back({"trailing bytes", good + "xyz"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(engine::ParseMeshBytes(c.bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(MeshFile, EveryTruncationIsRefused) {
    const std::string good = Bytes(SampleMesh(true, true));
    // The full length is left out because it is the one prefix that must parse. Cuts inside the
    // header, the vertex data, the indices and the markers are all reached.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::string error;
        EXPECT_FALSE(engine::ParseMeshBytes(good.substr(0, n), &error)) << "length " << n;
    }
}
