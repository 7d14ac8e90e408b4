#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "engine/assets/MeshData.h"
#include "engine/core/Component.h"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
struct ColliderBody;

// A public collider field that counts its writes (Collider::FieldWrites), so a query finds
// out whether any collider changed without looking at each. Reads convert to the value.
template <class T>
class ColliderField {
  public:
    ColliderField(const T& value = T()) : _value(value) {}
    ColliderField& operator=(const T& value);
    ColliderField& operator=(const ColliderField& other) { return *this = other._value; }
    operator const T&() const { return _value; }
    const T& Value() const { return _value; }

  private:
    T _value;
};

// A static shape the physics world knows about, placed by its object's transform (world
// position, rotation and lossy scale). It is in the world while it is enabled and its
// object is active in the hierarchy, and leaves it when disabled or destroyed.
class Collider : public Component {
  public:
    ~Collider() override;

    // 0..31; queries filter by a mask of layers.
    ColliderField<int> layer = 0;

    // Counts writes of every collider's fields and shape changes, in any world.
    static std::uint64_t FieldWrites() { return _fieldWrites; }

    // The world this collider is in, or nullptr while it is not in one.
    PhysicsWorld* World() const { return _world; }
    // World-space axis-aligned bounds as of the last sync; zero while not in a world.
    glm::vec3 BoundsMin() const;
    glm::vec3 BoundsMax() const;

    // Texture coordinate at barycentric `bary` of triangle `triangle`; (0, 0) unless the
    // shape has texture coordinates.
    virtual glm::vec2 TextureCoordAt(int triangle, glm::vec3 bary) const;

    // "layer": 0..31.
    void ReadFields(FieldReader& reader) override;

  protected:
    Collider();

    void OnEnable() override;
    void OnDisable() override;

    // The shape in the collider's own frame at world scale `scale`; nullptr when there is
    // nothing to collide with yet.
    virtual std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) = 0;
    // Offset of the shape from the object's origin, in the object's unscaled local frame.
    virtual glm::vec3 ShapeOffset() const { return glm::vec3(0.0f); }
    // Public fields that shape the collider differ from the built shape.
    virtual bool FieldsChanged() const { return false; }
    // The shape must be rebuilt at the next sync.
    void MarkShapeDirty() {
        _shapeDirty = true;
        ++_fieldWrites;
    }

  private:
    friend class PhysicsWorld;
    friend struct ColliderAccess;
    template <class T>
    friend class ColliderField;

    static inline std::uint64_t _fieldWrites = 0;

    PhysicsWorld* _world = nullptr;
    std::unique_ptr<ColliderBody> _body;
    bool _shapeDirty = true;
};

// A box around `center` (local frame) with edge lengths `size` (before scale).
class BoxCollider final : public Collider {
  public:
    ColliderField<glm::vec3> center{glm::vec3(0.0f)};
    ColliderField<glm::vec3> size{glm::vec3(1.0f)};

    // "center", "size" (and "layer").
    void ReadFields(FieldReader& reader) override;

  protected:
    std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) override;
    glm::vec3 ShapeOffset() const override { return center; }
    bool FieldsChanged() const override;

  private:
    glm::vec3 _builtCenter{0.0f};
    glm::vec3 _builtSize{0.0f};
};

// Static triangle mesh with a bounding-volume hierarchy over its triangles. It keeps its
// own copy of the positions, indices and texture coordinates, so a ray hit can report
// the texture coordinate under it. Triangles are two-sided.
class MeshCollider final : public Collider {
  public:
    MeshCollider();
    ~MeshCollider() override;

    // Builds the hierarchy from `mesh`. Triangles with an index out of range are dropped
    // (logged); a mesh without triangles collides with nothing.
    void SetMesh(const MeshData& mesh);
    std::size_t TriangleCount() const;
    bool HasTextureCoords() const;

    glm::vec2 TextureCoordAt(int triangle, glm::vec3 bary) const override;

    // "mesh": resource path of a mesh (and "layer").
    void ReadFields(FieldReader& reader) override;

    struct Geometry;

  protected:
    std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) override;

  private:
    std::shared_ptr<Geometry> _geometry;
};

template <class T>
ColliderField<T>& ColliderField<T>::operator=(const T& value) {
    _value = value;
    ++Collider::_fieldWrites;
    return *this;
}

}  // namespace engine
