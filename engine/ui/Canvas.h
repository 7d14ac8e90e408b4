#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace engine::ui {

class RectTransform;

// A screen-space canvas. Its RectTransform is driven to cover the screen: world
// coordinates below it are screen pixels (origin bottom-left) and the scale factor
// (by default window height / reference height) sits on its scale, so children are laid
// out in reference units (1920 x 1080 at any window size).
//
// Canvases draw in sortOrder (higher on top; equal orders in the order they were
// enabled); inside one canvas the hierarchy decides: a parent under its children, later
// siblings on top. A Canvas below another canvas is part of that canvas and drives nothing.
class Canvas : public Component {
  public:
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    // 0 scales with the width, 1 with the height, in between a logarithmic blend.
    float matchWidthOrHeight = 1.0f;
    // When set, the blend follows the screen's shape instead of matchWidthOrHeight: the
    // height at the reference aspect and wider (a wider screen gets more room at the
    // sides), the width at widthMatchAspect and narrower (a tall screen gets more room
    // above and below), and a logarithmic blend between. So a layout made for the
    // reference size always fits: the canvas is at least the reference height tall and,
    // with the default square, at least 0.866 of the reference width wide (at 4:3).
    bool matchByAspect = false;
    float widthMatchAspect = 1.0f;
    // With matchByAspect, on screens narrower than widthMatchAspect: the width matched
    // shrinks from the reference width to this one (reached at narrowAspect and kept
    // below), so a layout with narrow placements (NarrowLayout) gets controls big enough
    // for thumbs on a phone held upright. 0: the reference width on every narrow screen.
    float narrowReferenceWidth = 0.0f;
    float narrowAspect = 9.0f / 16.0f;
    // When set, the canvas's rect covers only the screen's safe area (Input::SafeInsets):
    // everything laid out in it keeps clear of a notch and rounded corners. The scale
    // still follows the whole screen.
    bool fitSafeArea = false;
    int sortOrder = 0;
    // False: nothing under this canvas takes pointer events.
    bool raycastTarget = true;
    // Optional: the camera that world points are projected through when converting them
    // to canvas coordinates. Drawing is always screen space.
    Handle<Camera> worldCamera;

    // Window height / reference height with the default match.
    float ScaleFactor() const { return _scale; }
    glm::vec2 ScreenSize() const { return _screen; }
    // The safe area's insets this canvas was last laid out with, in pixels (zero unless
    // fitSafeArea).
    glm::vec4 SafeInsets() const { return _insets; }
    RectTransform* Rect() const;
    bool IsRootCanvas() const;
    // The root canvas this object belongs to (nearest enabled Canvas ancestor that is a
    // root canvas), or nullptr.
    static Canvas* Of(const GameObject* go);

    static float ScaleFor(glm::vec2 screen, glm::vec2 reference, float match);
    // The match the aspect blend picks for this screen (1 height ... 0 width).
    static float MatchForAspect(glm::vec2 screen, glm::vec2 reference, float widthMatchAspect);
    // The width a narrow screen matches (see narrowReferenceWidth).
    static float NarrowWidth(float aspect, float referenceWidth, float widthMatchAspect,
                             float narrowReferenceWidth, float narrowAspect);
    // Drives the root rect for this screen size; cheap when nothing changed.
    void UpdateScreen(glm::vec2 screen);

    // Enabled root canvases in draw order (bottom first).
    static std::vector<Canvas*> RootCanvasesInDrawOrder();

    void ReadFields(FieldReader& reader) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    float _scale = 1.0f;
    glm::vec2 _screen{0.0f};
    glm::vec4 _insets{0.0f};
    long long _enableSerial = 0;
};

}  // namespace engine::ui
