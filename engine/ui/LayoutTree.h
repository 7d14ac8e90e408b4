#pragma once

#include <vector>

#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class RectTransform;

// The layout parts under one root rect (normally a canvas's), gathered once and laid out
// as often as needed. Gather again whenever the tree changed shape (LayoutDirty's shape
// generation moved on): the parts are held by plain pointers.
//
// The pass runs once per axis (widths first, so wrapped text knows its width before
// heights are measured): CalculateLayoutInput bottom-up, then SetLayout top-down.
class LayoutTree {
  public:
    void Gather(GameObject& top);
    // True when a plain field of a gathered part changed since the last call.
    bool TakeFieldChanges();
    void Run();
    bool Empty() const { return _nodes.empty(); }

  private:
    // The layout parts of one object.
    struct Node {
        std::vector<ILayoutElement*> elements;
        std::vector<ILayoutController*> selfControllers;
        std::vector<ILayoutController*> controllers;
    };
    void Collect(GameObject& go);

    std::vector<Node> _nodes;  // pre-order: parents before children
    std::vector<ILayoutFields*> _fields;
};

// Gathers and lays out everything under `root` at once.
void RebuildLayout(RectTransform& root);

}  // namespace engine::ui
