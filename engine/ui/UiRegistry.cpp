/*
 * Binds each UI component type to the name that prefab and scene files use for it. It holds no
 * state of its own and hands everything to ComponentRegistry.
 */
#include "engine/ui/UiRegistry.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ModalLayer.h"
#include "engine/ui/NarrowLayout.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// Call it before loading files that name these components. The strings are part of the file
// format: a class can be renamed freely while its string stays, but a changed string no longer
// matches existing files. A new component needs its include and a line here. Shared bases such as
// Selectable have no entry, only the concrete widgets built on them.
void RegisterUiComponents() {
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
    ComponentRegistry::Register<LayoutElement>("LayoutElement");
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    ComponentRegistry::Register<RectMask>("RectMask");
    ComponentRegistry::Register<SafeArea>("SafeArea");
    ComponentRegistry::Register<NarrowLayout>("NarrowLayout");
    ComponentRegistry::Register<PointerListener>("PointerListener");
    ComponentRegistry::Register<ModalLayer>("ModalLayer");
}

}  // namespace engine::ui
