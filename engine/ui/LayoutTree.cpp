#include "engine/ui/LayoutTree.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void LayoutTree::Collect(GameObject& go) {
    if (!go.ActiveSelf() || go.IsDestroying()) return;
    Node node;
    for (auto& c : go.Components()) {
        if (!c->Enabled() || c->IsDestroying()) continue;
        Component* comp = c.get();
        if (auto* e = InterfaceOf<ILayoutElement>(comp)) node.elements.push_back(e);
        if (auto* ctl = InterfaceOf<ILayoutController>(comp))
            (ctl->IsSelfController() ? node.selfControllers : node.controllers).push_back(ctl);
        if (auto* f = InterfaceOf<ILayoutFields>(comp)) _fields.push_back(f);
    }
    if (!node.elements.empty() || !node.selfControllers.empty() || !node.controllers.empty())
        _nodes.push_back(std::move(node));
    for (auto& child : go.Children()) Collect(*child);
}

void LayoutTree::Gather(GameObject& top) {
    _nodes.clear();
    _fields.clear();
    if (top.ActiveInHierarchy()) Collect(top);
    // Note the fields as they are now, so that only later assignments count as changes.
    TakeFieldChanges();
}

bool LayoutTree::TakeFieldChanges() {
    bool changed = false;
    for (auto* f : _fields) changed |= f->TakeFieldChanges();
    return changed;
}

void LayoutTree::Run() {
    // Layout only moves and sizes rects, so the set of parts cannot change during the pass.
    for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        // Children measure before their parents...
        for (auto it = _nodes.rbegin(); it != _nodes.rend(); ++it)
            for (auto* e : it->elements) e->CalculateLayoutInput(axis);
        // ...and parents place before their children; a fitter sizes its own rect before
        // a group on the same object places the children in it.
        for (auto& node : _nodes) {
            for (auto* ctl : node.selfControllers) ctl->SetLayout(axis);
            for (auto* ctl : node.controllers) ctl->SetLayout(axis);
        }
    }
}

void RebuildLayout(RectTransform& root) {
    GameObject* top = root.GetGameObject();
    if (!top) return;
    LayoutTree tree;
    tree.Gather(*top);
    tree.Run();
}

}  // namespace engine::ui
