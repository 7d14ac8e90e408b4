#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

// The sun: shines along its object's forward. Ambient comes with it. The renderer uses
// the first enabled light; with none, a default sun from above and in front.
class Light : public Component {
  public:
    glm::vec3 color{1.0f, 0.96f, 0.9f};
    float intensity = 1.0f;
    glm::vec3 ambient{0.35f, 0.38f, 0.45f};

    // World direction the light travels.
    glm::vec3 Direction() const;
    static Light* Main();

    void ReadFields(FieldReader& reader) override;
};

}  // namespace engine
