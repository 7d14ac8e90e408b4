#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

namespace game {

// The dirt on one mission object: a working copy of the object's pristine mask, painted by
// the spray, and the amounts the progress bar is computed from. The material is the one of
// the object's MeshRenderer; a "Material" named in the file replaces the renderer's (and is
// kept here only on an object without a renderer). The shader reads the working mask as
// "_DirtMask" (a look-only variant binds it elsewhere).
class CleanManager : public engine::Component {
  public:
    float DirtAmountTotal = 0.0f;
    float DirtAmount = 0.0f;
    std::shared_ptr<engine::Texture> DirtMaskTextureBase;

    const std::shared_ptr<engine::Texture>& DirtMaskTexture() const { return _mask; }
    engine::Material* GetMaterial() const;

    // Every texel clean and DirtAmount 0. The caller uploads the mask.
    virtual void CleanAllDirt();

    // Prepares the working mask and the totals; also run from Awake. Public so code that
    // sets the base mask after creation can prepare again.
    void Prepare();

    void ReadFields(engine::FieldReader& reader) override;

  protected:
    void Awake() override;
    virtual const char* MaskParameter() const { return "_DirtMask"; }

  private:
    std::shared_ptr<engine::Texture> _mask;
    std::shared_ptr<engine::Material> _ownMaterial;  // when the file gives one
};

// Shows its mask like a CleanManager but is never washed: the controller only looks for
// CleanManager components of exactly that kind, and cleaning it all does nothing.
class CleanTest : public CleanManager {
  public:
    void CleanAllDirt() override {}

  protected:
    const char* MaskParameter() const override { return "Texture2D_2"; }
};

// A pooled smoke puff: its effect plays on activation, does not loop, and hands the object
// back to the pool when the last particle has died.
class ParticleManager : public engine::Component {
  protected:
    void Awake() override;
};

// The scene's victory effect: not looping; its end opens the win panel.
class VictoryParticle : public engine::Component {
  protected:
    void Awake() override;
};

// Finds the dirt surface a mission template carries: on the dirty child itself or on its
// first child. Exactly CleanManager, not a look-only CleanTest.
CleanManager* FindCleanManager(engine::GameObject& dirtyChild);

}  // namespace game
