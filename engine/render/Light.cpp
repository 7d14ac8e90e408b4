/*
 * Takes the light's direction from its object's transform at each call, so turning the object
 * turns the light, and reads its colours from asset fields.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/render/SceneQuery.h"

#ifdef JW_RENDER_WITH_ASSETS
#include "engine/assets/FieldReader.h"
#endif

namespace engine {

glm::vec3 Light::Direction() const {
    return glm::normalize(GetTransform().Forward());
}

Light* Light::Main() {
    return render_detail::FirstActive<Light>();
}

void Light::ReadFields([[maybe_unused]] FieldReader& reader) {
#ifdef JW_RENDER_WITH_ASSETS
    // Both start from the present colours; the alpha is only there for ReadColor.
    glm::vec4 c(color, 1.0f), a(ambient, 1.0f);
    if (reader.ReadColor("color", c)) color = glm::vec3(c);
    reader.Read("intensity", intensity);
    if (reader.ReadColor("ambient", a)) ambient = glm::vec3(a);
#endif
}

}  // namespace engine
