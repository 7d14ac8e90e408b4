#pragma once

#include <cstdint>
#include <functional>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/assets/MeshData.h"

namespace assetgen {

// What a surface is made of; the dirt rules treat each kind its own way.
enum class Surface : std::uint8_t {
    Paint,
    Glass,
    Roof,
    Metal,
    Wood,
    Rubber,
    Fabric,
    Plastic,
    Stone
};

struct Style {
    glm::vec4 color{1.0f};
    Surface surface = Surface::Paint;
    float dirt = 1.0f;  // how much dirt this part collects; 0 keeps it clean
};

// One flat convex face, model space. `chart` holds the face's layout in its texture
// island, in metres; faces of one chart share one island.
struct Face {
    std::vector<glm::vec3> points;
    std::vector<glm::vec2> chart;
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    Style style;
    int chartId = 0;
    int part = -1;  // index into Model::partNames; -1 belongs to no piece
};

// A hole in a wall (window or door): u from the wall's left end, v up from its bottom,
// as seen from in front of the wall. The hole is recessed by `depth`; `back` styles the
// pane at the bottom of the recess (glass, door), `reveal` the four sides of the recess.
struct Opening {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float depth = 0.1f;
    Style back;
    Style reveal;
};

// A sill edge that rain runs down from, leaving streaks below it (model space).
struct StreakSource {
    glm::vec3 left{0.0f};
    glm::vec3 right{0.0f};
    glm::vec3 normal{0.0f, 0.0f, -1.0f};
    float length = 1.0f;  // how far down the streaks reach
};

struct Model {
    std::string name;
    std::vector<Face> faces;
    int chartCount = 0;
    std::vector<engine::MeshData::Marker> markers;
    std::vector<StreakSource> streaks;
    float groundY = 0.0f;  // model-space height of the ground it stands on
    // The pieces a player can wash one by one ("lid", "left side"), in Chinese as shown.
    std::vector<std::string> partNames;
};

// Builds low-poly models from flat-shaded parts. Every part is placed through the
// current transform (translations and rotations only, so normals stay unit length).
// Rotations follow the world's conventions: degrees, left-handed, a positive turn about
// +Y turns +Z toward +X.
class ModelBuilder {
  public:
    explicit ModelBuilder(std::string name);

    void Push();
    void Pop();
    void Translate(glm::vec3 offset);
    void Rotate(float degrees, glm::vec3 axis);
    void SetStyle(const Style& style) { _style = style; }
    const Style& CurrentStyle() const { return _style; }
    void SetGround(float y) { _model.groundY = y; }
    // Faces made from now on belong to the piece of that name (made on first use).
    void SetPart(const std::string& name);
    // Renames the faces made since `firstFace` by what `name` says of each (an empty name
    // keeps the face's piece): for one swept part whose sides are different pieces.
    void NameFaces(std::size_t firstFace, const std::function<std::string(const Face&)>& name);
    std::size_t FaceCount() const { return _model.faces.size(); }

    // Box faces, for leaving out faces that rest on the ground or against another part.
    enum BoxFace : unsigned {
        NegX = 1u << 0,
        PosX = 1u << 1,
        NegY = 1u << 2,
        PosY = 1u << 3,
        NegZ = 1u << 4,
        PosZ = 1u << 5,
        AllBox = 63u,
        NoBottom = AllBox & ~NegY
    };
    void Box(glm::vec3 min, glm::vec3 max, unsigned faces = AllBox);

    // A convex polygon (x, z) swept straight up from y0 to y1. `sides` has one bit per
    // edge (edge i runs from corner i to i + 1); `top`/`bottom` say whether the caps are
    // made. The sides form one island (split when longer than the strip limit) and the
    // caps are unfolded onto it.
    void Prism(const std::vector<glm::vec2>& section, float y0, float y1,
               std::uint64_t sides = ~0ull, bool top = true, bool bottom = true);
    // Like Prism, with a different (scaled or shifted) section at the top.
    void Loft(const std::vector<glm::vec2>& bottomSection, float y0,
              const std::vector<glm::vec2>& topSection, float y1, std::uint64_t sides = ~0ull,
              bool top = true, bool bottom = true);
    // Upright cylinder of `segments` sides standing on `base`.
    void Cylinder(glm::vec3 base, float radius, float height, int segments, bool top = true,
                  bool bottom = true);

    // A flat wall seen from its front: its bottom-left corner at `origin`, running
    // `width` along `right` (horizontal) and `height` up. An apex above the middle makes
    // a gable. Openings are cut out and recessed; the whole wall is one island.
    void Wall(glm::vec3 origin, glm::vec3 right, float width, float height,
              const std::vector<Opening>& openings, float gableHeight = 0.0f);

    // One flat convex face, its own island (points in order, normal given).
    void Polygon(const std::vector<glm::vec3>& points, glm::vec3 normal);

    void Marker(const std::string& name, glm::vec3 position, glm::vec3 forward);
    void Streak(glm::vec3 left, glm::vec3 right, glm::vec3 normal, float length);

    // Longest run of sides kept in one island, metres.
    void SetStripLimit(float metres) { _stripLimit = metres; }

    Model Finish();

  private:
    int NewChart() { return _model.chartCount++; }
    void AddFace(std::vector<glm::vec3> localPoints, std::vector<glm::vec2> chart,
                 glm::vec3 localNormal, int chartId, const Style& style);
    void Sweep(const std::vector<glm::vec2>& bottomSection, float y0,
               const std::vector<glm::vec2>& topSection, float y1, std::uint64_t sides, bool top,
               bool bottom, bool exact);

    Model _model;
    Style _style;
    glm::mat4 _transform{1.0f};
    std::vector<glm::mat4> _stack;
    float _stripLimit = 6.0f;
    int _part = -1;
};

// The layout of a model's islands in its dirt mask.
struct AtlasOptions {
    int size = 512;           // mask width and height, texels
    int padding = 10;         // texels kept free around every island
    int reservedCorner = 24;  // texels kept free at (0, 0), where uv-less hits land
};

struct AtlasInfo {
    bool ok = false;
    float texelsPerMetre = 0.0f;
    float fill = 0.0f;  // share of the mask inside islands' rectangles
};

// A model turned into a mesh. Triangles keep the face they came from, so the dirt
// rules can ask what each texel is made of.
struct BuiltModel {
    Model model;
    engine::MeshData mesh;
    std::vector<int> triangleFace;
    int maskSize = 0;  // 0: no dirt atlas
    AtlasInfo atlas;
};

// Without options the mesh gets no texture coordinates (scenery, guns).
BuiltModel BuildMesh(Model model, const AtlasOptions* atlas);

// Conservative coverage: for every texel of a w x h grid, 1 + the index of the last
// triangle whose uv area touches the texel's square, or 0.
std::vector<int> CoverTriangles(const engine::MeshData& mesh, int w, int h);

// True when the triangle (in texel units) and the square [x, x+1] x [y, y+1] overlap.
bool TriangleTouchesTexel(glm::vec2 a, glm::vec2 b, glm::vec2 c, int x, int y);

}  // namespace assetgen
