// Prefab and scene fields of the physics components, and their registration.

#include <cmath>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// Loads the stored fields of the colliders and the character controller through a FieldReader, and
// registers those components by name. Checked values are read into a local that starts as the
// current value and are stored only if they pass, so a missing or rejected field leaves the
// component as it was. Both collider types read the base layer before their own fields.
bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Reads a float that must satisfy `ok`; otherwise logs and keeps `value`.
template <class Ok>
void ReadChecked(FieldReader& reader, const char* field, float& value, Ok ok, const char* rule) {
    float read = value;
    if (!reader.Read(field, read)) return;
    // Infinity would pass a rule such as v > 0, so finiteness is tested separately.
    if (std::isfinite(read) && ok(read)) {
        value = read;
    } else {
        reader.Error(field, std::string("must be ") + rule + "; keeping " + std::to_string(value));
    }
}

// Vec3 is deduced, so the field's type only has to convert to and from glm::vec3.
template <class Vec3>
void ReadFiniteVec3(FieldReader& reader, const char* field, Vec3& value) {
    glm::vec3 read = value;
    if (!reader.Read(field, read)) return;
    if (Finite(read)) {
        value = read;
    } else {
        reader.Error(field, "must be finite");
    }
}

}  // namespace

void Collider::ReadFields(FieldReader& reader) {
    int read = layer;
    if (!reader.Read("layer", read)) return;
    // PhysicsWorld turns the layer into the filter bit 1u << layer, so 31 is the highest that
    // fits.
    if (read >= 0 && read < 32) {
        layer = read;
    } else {
        reader.Error("layer", "must be 0..31");
    }
}

void BoxCollider::ReadFields(FieldReader& reader) {
    Collider::ReadFields(reader);
    ReadFiniteVec3(reader, "center", center);
    ReadFiniteVec3(reader, "size", size);
}

void MeshCollider::ReadFields(FieldReader& reader) {
    Collider::ReadFields(reader);
    std::shared_ptr<MeshData> mesh;
    // A miss is logged by the reader; the collider then collides with nothing.
    if (reader.ReadAsset("mesh", mesh) && mesh) SetMesh(*mesh);
}

void CharacterController::ReadFields(FieldReader& reader) {
    // Each field is checked alone: radius 0.5 with height 0.6 is accepted here.
    ReadChecked(
        reader, "radius", radius, [](float v) { return v > 0.0f; }, "positive");
    ReadChecked(
        reader, "height", height, [](float v) { return v > 0.0f; }, "positive");
    ReadChecked(
        reader, "stepOffset", stepOffset, [](float v) { return v >= 0.0f; }, "0 or more");
    // Both ends are allowed: 90 is stored, 90.5 is logged and dropped.
    ReadChecked(
        reader, "slopeLimit", slopeLimit, [](float v) { return v >= 0.0f && v <= 90.0f; },
        "0..90 degrees");
    ReadChecked(
        reader, "skinWidth", skinWidth, [](float v) { return v > 0.0f; }, "positive");
    ReadFiniteVec3(reader, "center", center);
    // The mask passes through a signed int with its bits kept, so -1 selects all 32 layers.
    int mask = int(collisionMask);
    if (reader.Read("collisionMask", mask)) collisionMask = std::uint32_t(mask);
}

// Collider itself is not registered; its fields are read through the two derived colliders.
void RegisterPhysicsComponents() {
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<MeshCollider>("MeshCollider");
    ComponentRegistry::Register<CharacterController>("CharacterController");
}

}  // namespace engine
