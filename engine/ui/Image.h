#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

namespace engine::ui {

// A sprite (or a plain colour without one) stretched over the rect; a sprite with a
// border is nine-sliced. fillAmount cuts it horizontally from the left (a progress bar).
class Image : public Graphic, public ILayoutElement, public ILayoutFields {
  public:
    std::shared_ptr<Sprite> sprite;
    bool preserveAspect = false;  // fit the sprite's aspect inside the rect, centred

    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);  // clamped to 0..1

    // Sizes the rect to the sprite's native size (point anchors at anchorMin).
    void SetNativeSize();

    // The rect the sprite is drawn into, in screen pixels.
    UiRect DrawRect() const;

    void Populate(UiDrawList& list, const DrawContext& ctx) override;
    float PreferredSize(Axis axis) const override;
    // The sprite is a plain field, and its size is this image's preferred size.
    bool TakeFieldChanges() override;

    void ReadFields(FieldReader& reader) override;
    void* Interface(const void* tag) override;

  private:
    float _fillAmount = 1.0f;
    const Sprite* _seenSprite = nullptr;
    bool _seenAny = false;
};

}  // namespace engine::ui
