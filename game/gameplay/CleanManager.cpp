#include "game/gameplay/CleanManager.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/gameplay/Cleaning.h"
#include "game/services/ObjectPool.h"

namespace game {

engine::Material* CleanManager::GetMaterial() const {
    if (_ownMaterial) return _ownMaterial.get();
    if (auto* mr = GetGameObject()->GetComponent<engine::MeshRenderer>()) return &mr->GetMaterial();
    return nullptr;
}

void CleanManager::ReadFields(engine::FieldReader& reader) {
    reader.ReadAsset("DirtMaskTextureBase", DirtMaskTextureBase);
    if (reader.Has("Material")) reader.ReadAsset("Material", _ownMaterial);
}

void CleanManager::Awake() {
    Prepare();
}

void CleanManager::Prepare() {
    if (!DirtMaskTextureBase) {
        engine::Log::Warning("CleanManager on '" + GetGameObject()->Name() + "' has no dirt mask");
        _mask = std::make_shared<engine::Texture>(1, 1);
        DirtAmountTotal = DirtAmount = 0.0f;
        return;
    }
    _mask = std::make_shared<engine::Texture>(DirtMaskTextureBase->Width(),
                                              DirtMaskTextureBase->Height());
    _mask->CopyPixelsFrom(*DirtMaskTextureBase);
    _mask->SetFilter(DirtMaskTextureBase->Filter());
    _mask->Upload();
    // A material named on the surface is what the object is drawn with: its renderer takes
    // it, so the mask and the hint level reach the screen.
    if (auto* mr = GetGameObject()->GetComponent<engine::MeshRenderer>(); mr && _ownMaterial) {
        mr->SetMaterial(*_ownMaterial);
        _ownMaterial.reset();
    }
    if (auto* m = GetMaterial()) m->SetTexture(MaskParameter(), _mask);
    DirtAmountTotal = cleaning::SumGreen(*DirtMaskTextureBase);
    DirtAmount = DirtAmountTotal;
}

void CleanManager::CleanAllDirt() {
    if (_mask) _mask->Fill({0, 0, 0, 0});
    DirtAmount = 0.0f;
}

CleanManager* FindCleanManager(engine::GameObject& dirtyChild) {
    auto exact = [](engine::GameObject& go) -> CleanManager* {
        for (auto& c : go.Components())
            if (auto* cm = dynamic_cast<CleanManager*>(c.get());
                cm && !dynamic_cast<CleanTest*>(cm))
                return cm;
        return nullptr;
    };
    if (auto* cm = exact(dirtyChild)) return cm;
    if (dirtyChild.ChildCount() > 0) return exact(*dirtyChild.Child(0));
    return nullptr;
}

void ParticleManager::Awake() {
    auto* ps = GetGameObject()->GetComponent<engine::ParticleSystem>();
    if (!ps) return;
    ps->loop = false;
    engine::Handle<engine::GameObject> self(GetGameObject());
    ps->SetStoppedCallback([self] {
        if (auto* go = self.Get()) ObjectPool::GetInstance().RecycleGo(go);
    });
}

void VictoryParticle::Awake() {
    auto* ps = GetGameObject()->GetComponent<engine::ParticleSystem>();
    if (!ps) return;
    ps->loop = false;
    ps->playOnAwake = false;
    ps->SetStoppedCallback([] {
        // The win panel opens on this state.
        if (auto* shell = GameShell::Current()) shell->SetPanelState(PanelState::Win);
    });
}

}  // namespace game
