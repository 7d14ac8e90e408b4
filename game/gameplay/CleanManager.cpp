/*
 * Prepares washable surfaces and keeps count of the dirt left on them. ReadFields only notes paths
 * and pieces; Awake then prepares the surface or, during a deferral, queues it; Prepare builds the
 * working mask and the totals, which Stamp and CleanAllDirt draw down. The counts must change
 * together with the mask's pixels, since nothing recounts the mask after Prepare. The deferral
 * count and queue are shared by all surfaces and are not locked. Two small components also tie the
 * end of a particle effect to recycling its object or opening the win panel.
 */
#include "game/gameplay/CleanManager.h"

#include "engine/assets/FieldReader.h"
#include "engine/assets/Resources.h"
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

#include <vector>

namespace game {

// A material named in the file wins until Prepare hands it to the renderer; from then on the
// renderer's own is returned. Null when there is neither, so callers must test the result.
engine::Material* CleanManager::GetMaterial() const {
    if (_ownMaterial) return _ownMaterial.get();
    if (auto* mr = GetGameObject()->GetComponent<engine::MeshRenderer>()) return &mr->GetMaterial();
    return nullptr;
}

namespace {
// A count and not a flag, so with nested deferrals the waiting surfaces are released only when the
// last one ends.
int gDeferring = 0;
std::vector<engine::Handle<CleanManager>>& Waiting() {
    static std::vector<engine::Handle<CleanManager>> waiting;
    return waiting;
}
}  // namespace

CleanManager::DeferPreparing::DeferPreparing() {
    ++gDeferring;
}

CleanManager::DeferPreparing::~DeferPreparing() {
    if (--gDeferring > 0) return;
    // Taken out before the loop, so a surface queued while others prepare goes into a fresh list
    // and not the one being walked. The clear gives the moved-from vector a definite empty state.
    auto waiting = std::move(Waiting());
    Waiting().clear();
    // Inactive surfaces are skipped but keep _pending set, which is what lets OnEnable prepare
    // them later. One already prepared has it cleared and is not prepared twice.
    for (auto& h : waiting)
        if (auto* cm = h.Get(); cm && cm->_pending && cm->IsActiveAndEnabled()) cm->Prepare();
}

void CleanManager::ReadFields(engine::FieldReader& reader) {
    // Only the paths: the masks are read when the surface prepares, which a template that
    // is built but never washed does not.
    reader.ReadAssetPath("DirtMaskTextureBase", _baseMaskPath);
    if (reader.Has("DirtPartMap")) reader.ReadAssetPath("DirtPartMap", _partMapPath);
    // Emptied first, so reading the fields again does not list the pieces twice.
    _pieces.clear();
    reader.ForEach("parts", [this](engine::FieldReader& r, std::size_t) {
        DirtPiece piece;
        piece.name = r.String("name");
        piece.centre = r.Vec3("centre");
        piece.normal = r.Vec3("normal");
        _pieces.push_back(std::move(piece));
    });
    if (reader.Has("Material")) reader.ReadAsset("Material", _ownMaterial);
}

void CleanManager::Awake() {
    if (gDeferring > 0) {
        _pending = true;
        Waiting().emplace_back(this);
        return;
    }
    Prepare();
}

void CleanManager::OnEnable() {
    // A surface enabled while a deferral lives stays pending here; the destructor picks it up from
    // the queue.
    if (_pending && gDeferring == 0) Prepare();
}

void CleanManager::Prepare() {
    _pending = false;
    // A base mask named in the file is read for this and given up at the end.
    const bool fromFile = !DirtMaskTextureBase && !_baseMaskPath.empty();
    if (fromFile) DirtMaskTextureBase = engine::Resources::Load<engine::Texture>(_baseMaskPath);
    if (!DirtMaskTextureBase) {
        engine::Log::Warning("CleanManager on '" + GetGameObject()->Name() + "' has no dirt mask" +
                             (fromFile ? " ('" + _baseMaskPath + "' does not load)" : ""));
        // With this one-texel mask Prepared() still turns true, while totals of 0 say there is
        // nothing to wash. The material is left as it was.
        _mask = std::make_shared<engine::Texture>(1, 1);
        _greenTotal = _greenLeft = 0;
        _pieceOf.clear();
        _pieceGreenTotal.assign(_pieces.size(), 0);
        _pieceGreenLeft = _pieceGreenTotal;
        for (auto& p : _pieces) p.total = 0.0f;
        return;
    }
    _greenTotal = _greenLeft = cleaning::SumGreen(*DirtMaskTextureBase);
    if (!DirtPartMap && !_partMapPath.empty())
        DirtPartMap = engine::Resources::Load<engine::Texture>(_partMapPath);
    // Must run while the pixels of both the base mask and the part map can still be read, so
    // before the release below and before the mask becomes the working copy.
    PreparePieces(*DirtMaskTextureBase);
    // The piece of each texel is read: the map's pixels now only matter to the GPU.
    if (DirtPartMap) DirtPartMap->ReleasePixels();
    // This reference keeps the texture alive while the field and the resource cache are told to
    // let go of it, and it is the one owner the use count below expects.
    std::shared_ptr<engine::Texture> base = DirtMaskTextureBase;
    if (fromFile) {
        DirtMaskTextureBase.reset();
        engine::Resources::Forget<engine::Texture>(_baseMaskPath);
    }
    // If another surface still holds the same mask, the count is at least 2, and washing the
    // texture itself would wash theirs too; then a copy is made.
    if (fromFile && base.use_count() == 1) {
        // Nobody else holds the mask just read: it becomes the working copy itself.
        _mask = std::move(base);
    } else {
        _mask = std::make_shared<engine::Texture>(base->Width(), base->Height());
        _mask->CopyPixelsFrom(*base);
        _mask->SetFilter(base->Filter());
    }
    _mask->KeepPixels();  // washed texel by texel
    _mask->Upload();
    // A material named on the surface is what the object is drawn with: its renderer takes
    // it, so the mask and the hint level reach the screen.
    if (auto* mr = GetGameObject()->GetComponent<engine::MeshRenderer>(); mr && _ownMaterial) {
        mr->SetMaterial(*_ownMaterial);
        // Once this is empty, GetMaterial() below returns the renderer's material, so the mask is
        // bound to the one that is drawn.
        _ownMaterial.reset();
    }
    if (auto* m = GetMaterial()) m->SetTexture(MaskParameter(), _mask);
    BindPieces();
}

// Starts from the state without pieces, an empty _pieceOf and zero totals, and fills it only when
// a part map of the mask's size is there. Stamp and BindPieces take an empty _pieceOf to mean that
// there are no pieces.
void CleanManager::PreparePieces(const engine::Texture& base) {
    _pieceOf.clear();
    _pieceGreenTotal.assign(_pieces.size(), 0);
    _pieceGreenLeft = _pieceGreenTotal;
    for (auto& p : _pieces) p.total = 0.0f;
    if (_pieces.empty() || !DirtPartMap) return;
    if (DirtPartMap->Width() != base.Width() || DirtPartMap->Height() != base.Height()) {
        engine::Log::Warning("CleanManager on '" + GetGameObject()->Name() +
                             "': the part map's size differs from the mask's; no pieces");
        return;
    }
    const auto& px = DirtPartMap->GetPixels();
    _pieceOf.resize(px.size() / 4);
    bool strays = false;
    for (std::size_t k = 0; k < _pieceOf.size(); ++k) {
        std::uint8_t p = px[k * 4];
        // Ids start at 1: with 3 pieces, 1 to 3 are valid and a 4 becomes 0, so its dirt counts
        // for the surface but for no piece.
        if (p > _pieces.size()) {
            strays = true;
            p = 0;
        }
        _pieceOf[k] = p;
    }
    if (strays)
        engine::Log::Warning("CleanManager on '" + GetGameObject()->Name() +
                             "': the part map names pieces the template does not list");
    _pieceGreenTotal = cleaning::SumGreenByPiece(base, _pieceOf, _pieces.size());
    _pieceGreenLeft = _pieceGreenTotal;
    for (std::size_t i = 0; i < _pieces.size(); ++i)
        _pieces[i].total = cleaning::DirtOf(_pieceGreenTotal[i]);
}

void CleanManager::BindPieces() {
    if (_pieceOf.empty() || !DirtPartMap) return;
    // The shader flashes a piece that comes clean; it reads the map texel for texel.
    DirtPartMap->SetFilter(engine::TextureFilter::Nearest);
    if (auto* m = GetMaterial()) {
        m->SetTexture("_PartMap", DirtPartMap);
        m->SetFloat("_FlashPart", 0.0f);
        m->SetFloat("_FlashLevel", 0.0f);
    }
}

float CleanManager::PieceAmount(std::size_t piece) const {
    return piece < _pieceGreenLeft.size() ? cleaning::DirtOf(_pieceGreenLeft[piece]) : 0.0f;
}

float CleanManager::PieceShareLeft(std::size_t piece) const {
    if (piece >= _pieceGreenLeft.size() || piece >= _pieceGreenTotal.size()) return 0.0f;
    const std::int64_t total = _pieceGreenTotal[piece];
    // A piece with 51000 green bytes at the start and 12750 left gives 0.25. The test on the total
    // keeps a piece without dirt from dividing 0 by 0.
    return total > 0 ? static_cast<float>(static_cast<double>(_pieceGreenLeft[piece]) /
                                          static_cast<double>(total))
                     : 0.0f;
}

void CleanManager::Stamp(const engine::Texture& brush, int px, int py) {
    if (!_mask) return;
    cleaning::PieceLedger ledger;
    // With the ledger filled, cleaning::Stamp takes each piece's loss off _pieceGreenLeft itself,
    // so only the surface's count is lowered here. A texel going from 200 to 150 costs its piece
    // 50 there and the surface 50 here.
    if (!_pieceOf.empty() && !_pieceGreenLeft.empty())
        ledger = {_pieceOf.data(), _pieceGreenLeft.data(), _pieceGreenLeft.size()};
    _greenLeft -= cleaning::Stamp(*_mask, brush, px, py, ledger);
}

void CleanManager::RestartTotals() {
    _greenTotal = _greenLeft;
    _pieceGreenTotal = _pieceGreenLeft;
    for (std::size_t i = 0; i < _pieces.size() && i < _pieceGreenTotal.size(); ++i)
        _pieces[i].total = cleaning::DirtOf(_pieceGreenTotal[i]);
}

void CleanManager::CleanAllDirt() {
    if (_mask) _mask->Fill({0, 0, 0, 0});
    _greenLeft = 0;
    // The pieces' totals stay, so PieceShareLeft now gives 0 for each.
    for (auto& g : _pieceGreenLeft) g = 0;
}

CleanManager* FindCleanManager(engine::GameObject& dirtyChild) {
    // The second cast is needed because a CleanTest is also a CleanManager and would pass the
    // first one.
    auto exact = [](engine::GameObject& go) -> CleanManager* {
        for (auto& c : go.Components())
            if (auto* cm = dynamic_cast<CleanManager*>(c.get());
                cm && !dynamic_cast<CleanTest*>(cm))
                return cm;
        return nullptr;
    };
    if (auto* cm = exact(dirtyChild)) return cm;
    // Looks one level down and at the first child only; a surface on a later child is not found.
    if (dirtyChild.ChildCount() > 0) return exact(*dirtyChild.Child(0));
    return nullptr;
}

void ParticleManager::Awake() {
    auto* ps = GetGameObject()->GetComponent<engine::ParticleSystem>();
    if (!ps) return;
    ps->loop = false;
    // A handle tested when the effect stops, because a raw pointer would dangle if the object were
    // destroyed before then.
    engine::Handle<engine::GameObject> self(GetGameObject());
    ps->SetStoppedCallback([self] {
        if (auto* go = self.Get()) ObjectPool::GetInstance().RecycleGo(go);
    });
}

void VictoryParticle::Awake() {
    auto* ps = GetGameObject()->GetComponent<engine::ParticleSystem>();
    if (!ps) return;
    ps->loop = false;
    // The effect has to be started by a Play call; if it began by itself, its end would open the
    // win panel without a win.
    ps->playOnAwake = false;
    ps->SetStoppedCallback([] {
        // The win panel opens on this state.
        if (auto* shell = GameShell::Current()) shell->SetPanelState(PanelState::Win);
    });
}

}  // namespace game
