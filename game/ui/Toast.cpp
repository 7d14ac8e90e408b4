/*
 * Builds a toast from its template, stretches it over the canvas and leaves its removal to a tween
 * sequence. Show checks what it needs step by step and returns an empty handle when something is
 * missing; Init then fills the label and starts the timeline. Toasts share no state here, so
 * several can be up at once.
 */
#include "game/ui/Toast.h"

#include <string>

#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/ResourceStore.h"

namespace game {

engine::Handle<Tip> Tip::Show(std::string_view content) {
    // A one-off: the template is not kept in the game's template cache.
    auto prefab = ResourceStore::Load<engine::Prefab>(PrefabPath);
    if (!prefab) return {};
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    if (!canvas) {
        engine::Log::Warning("Tip::Show(): no object named Canvas; the toast is not shown");
        return {};
    }
    engine::GameObject* go = prefab->Instantiate(canvas);
    Tip* tip = go ? go->GetComponent<Tip>() : nullptr;
    auto* rect = go ? engine::ui::RectOf(go) : nullptr;
    if (!tip || !rect) {
        engine::Log::Warning("Tip::Show(): the toast template has no Tip or RectTransform");
        // The object already hangs under the canvas, and without Init no timeline would remove it.
        if (go) engine::GameObject::Destroy(go);
        return {};
    }
    rect->SetLocalPosition(glm::vec3(0.0f));
    rect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    rect->SetLocalScale(glm::vec3(1.0f));
    tip->Init(content);
    return engine::Handle<Tip>(tip);
}

void Tip::Init(std::string_view content) {
    engine::GameObject& root = *GetGameObject();
    auto* label = root.FindChild("Content/Text");
    auto* text = label ? label->GetComponent<engine::ui::Text>() : nullptr;
    if (text) {
        text->SetText(std::string(content));
        // Measured after SetText, so the box follows the new text: a 200 by 30 label gives a 250
        // by 40 box.
        if (auto* box = engine::ui::RectOf(root.FindChild("Content")))
            box->SetSize({text->PreferredWidth() + 50.0f, text->PreferredHeight() + 10.0f});
    } else {
        engine::Log::Warning("Tip::Init(): the toast has no label at Content/Text");
    }
    engine::Trace::Emit("toast", {{"text", std::string(content)}});

    auto& t = root.GetTransform();
    t.SetLocalScale(glm::vec3(0.0f));
    // The rise is in canvas units (local to the canvas), so it looks the same at any
    // window size.
    float top = t.LocalPosition().y + Rise;
    auto seq = engine::Tweens::MakeSequence();
    seq.Append(engine::Tweens::Scale(t, 1.0f, PopInSeconds).SetEase(engine::Ease::OutBack));
    seq.AppendInterval(HoldSeconds);
    seq.Append(engine::Tweens::LocalMoveY(t, top, LeaveSeconds));
    // Join runs the shrink beside the rise; a second Append would wait for the rise to end and
    // stretch the toast from 1.7 to 2.2 s.
    seq.Join(engine::Tweens::Scale(t, 0.0f, LeaveSeconds));
    // A handle, not a pointer: the object can be gone before the sequence completes, so the
    // callback looks it up again.
    engine::Handle<engine::GameObject> self(&root);
    seq.OnComplete([self] {
        if (auto* go = self.Get()) engine::GameObject::Destroy(go);
    });
    seq.SetTarget(&root);
}

}  // namespace game
