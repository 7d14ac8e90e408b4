#pragma once

namespace engine::ui {

// Registers every UI component by type name for prefab and scene files: RectTransform,
// Canvas, Image, Text, Button, Slider, HorizontalLayoutGroup, VerticalLayoutGroup,
// LayoutElement, ContentSizeFitter, ScrollRect, RectMask, PointerListener.
void RegisterUiComponents();

}  // namespace engine::ui
