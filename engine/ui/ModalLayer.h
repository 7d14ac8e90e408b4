#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine::ui {

// Marks an object as a modal layer (a dialog, a video overlay): while it is active, the
// keys belong to it, not to the game behind. Layers stack in the order they opened; the
// last one opened and still open is on top, and only the top one answers its keys.
class ModalLayer : public Component {
  public:
    // The layer on top, or nullptr when none is open.
    static ModalLayer* Top();
    static bool AnyOpen() { return Top() != nullptr; }
    // Whether `go` is the top layer's object or lies under it.
    static bool OnTop(const GameObject& go);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Leave();
    static std::vector<Handle<ModalLayer>>& Open();
};

}  // namespace engine::ui
