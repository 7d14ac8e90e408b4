/*
 * Keeps one shared list of open modal layers, in which enabling a layer appends it and disabling
 * or destroying it removes it, so the last live entry is the top.
 */
#include "engine/ui/ModalLayer.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine::ui {

std::vector<Handle<ModalLayer>>& ModalLayer::Open() {
    static std::vector<Handle<ModalLayer>> open;
    return open;
}

ModalLayer* ModalLayer::Top() {
    // Handles that have gone empty are dropped from the back, uncovering the layer beneath.
    auto& open = Open();
    while (!open.empty() && !open.back()) open.pop_back();
    return open.empty() ? nullptr : open.back().Get();
}

bool ModalLayer::OnTop(const GameObject& go) {
    ModalLayer* top = Top();
    if (!top) return false;
    for (const GameObject* at = &go; at; at = at->Parent())
        if (at == top->GetGameObject()) return true;
    return false;
}

void ModalLayer::OnEnable() {
    // Removing any earlier entry first prevents duplicates and puts a reopened layer on top.
    Leave();
    Open().emplace_back(this);
}

void ModalLayer::OnDisable() {
    Leave();
}

void ModalLayer::OnDestroy() {
    Leave();
}

void ModalLayer::Leave() {
    auto& open = Open();
    open.erase(
        std::remove_if(open.begin(), open.end(),
                       [this](const Handle<ModalLayer>& h) { return !h || h.Get() == this; }),
        open.end());
}

}  // namespace engine::ui
