#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/gameplay/Cleaning.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

namespace game {

// One piece of a mission object ("lid", "left side") that the player can wash on its own:
// where it sits (model space of the surface's object) and its dirt, kept the way the whole
// object's is.
struct DirtPiece {
    std::string name;
    glm::vec3 centre{0.0f};
    glm::vec3 normal{0.0f};  // mean outward direction; short for a piece facing every way
    float total = 0.0f;  // its dirt when the surface was prepared; what is left is PieceAmount
};

// The dirt on one mission object: a working copy of the object's pristine mask, painted by
// the spray, and the amounts the progress bar is computed from. The material is the one of
// the object's MeshRenderer; a "Material" named in the file replaces the renderer's (and is
// kept here only on an object without a renderer). The shader reads the working mask as
// "_DirtMask" (a look-only variant binds it elsewhere).
class CleanManager : public engine::Component {
  public:
    // The dirt on the mask in texels' worth of green (each texel 0..1): all of it when the
    // surface was prepared, and what is left. Both are kept as exact counts of green bytes
    // (below), so what the bar reads is always what the mask holds, never a running float
    // that rounds a little on every stamp.
    float DirtAmountTotal() const { return cleaning::DirtOf(_greenTotal); }
    float DirtAmount() const { return cleaning::DirtOf(_greenLeft); }
    std::int64_t GreenTotal() const { return _greenTotal; }
    std::int64_t GreenLeft() const { return _greenLeft; }

    // Stamps the brush centred on texel (px, py) of the working mask; the surface's count
    // and its pieces' lose what it washed off. The caller uploads the mask.
    void Stamp(const engine::Texture& brush, int px, int py);

    std::shared_ptr<engine::Texture> DirtMaskTextureBase;
    // Which piece each texel belongs to: red = 1 + the piece's index, 0 for none.
    std::shared_ptr<engine::Texture> DirtPartMap;

    const std::shared_ptr<engine::Texture>& DirtMaskTexture() const { return _mask; }
    engine::Material* GetMaterial() const;

    const std::vector<DirtPiece>& Pieces() const { return _pieces; }
    // 1 + the piece of every mask texel (bottom row first), empty without pieces.
    const std::vector<std::uint8_t>& PieceOfTexel() const { return _pieceOf; }
    // Piece i's dirt left, as DirtAmount is the surface's (0 past the last piece).
    float PieceAmount(std::size_t piece) const;
    // The piece's dirt share left, 0 when it never had any.
    float PieceShareLeft(std::size_t piece) const;

    // What is left becomes the whole: the totals (the surface's and each piece's) are set
    // to the dirt left now, so the bar reads 100 % again while the counts still agree with
    // the mask. For benchmarks that spray on and on without ever winning.
    void RestartTotals();

    // Every texel clean and DirtAmount 0 (each piece's too). The caller uploads the mask.
    virtual void CleanAllDirt();

    // Prepares the working mask and the totals; also run from Awake. Public so code that
    // sets the base mask after creation can prepare again. A base mask named in the file is
    // read here and given up again once the working copy and the totals are made (the
    // field is then empty); one set in code is kept.
    void Prepare();
    // Prepared yet (or waiting, see DeferPreparing).
    bool Prepared() const { return !_pending && _mask != nullptr; }

    // While one lives, surfaces that wake wait instead of preparing: when the last one
    // ends, those active in the hierarchy prepare, the others when they are first enabled.
    // The mission set-up builds every template but washes one of them.
    class DeferPreparing {
      public:
        DeferPreparing();
        ~DeferPreparing();
        DeferPreparing(const DeferPreparing&) = delete;
        DeferPreparing& operator=(const DeferPreparing&) = delete;
    };

    void ReadFields(engine::FieldReader& reader) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    virtual const char* MaskParameter() const { return "_DirtMask"; }

  private:
    // The pieces' texels and totals from the base mask; then their binding on the material.
    void PreparePieces(const engine::Texture& base);
    void BindPieces();

    std::shared_ptr<engine::Texture> _mask;
    std::vector<DirtPiece> _pieces;
    std::vector<std::uint8_t> _pieceOf;
    std::int64_t _greenTotal = 0, _greenLeft = 0;
    std::vector<std::int64_t> _pieceGreenTotal, _pieceGreenLeft;
    std::shared_ptr<engine::Material> _ownMaterial;  // when the file gives one
    std::string _baseMaskPath;                       // the base mask named in the file
    std::string _partMapPath;                        // and the part map
    bool _pending = false;
};

// Shows its mask like a CleanManager but is never washed: the controller only looks for
// CleanManager components of exactly that kind, and cleaning it all does nothing.
class CleanTest : public CleanManager {
  public:
    void CleanAllDirt() override {}

  protected:
    const char* MaskParameter() const override { return "Texture2D_2"; }
};

// A pooled smoke puff: its effect plays on activation, does not loop, and hands the object
// back to the pool when the last particle has died.
class ParticleManager : public engine::Component {
  protected:
    void Awake() override;
};

// The scene's victory effect: not looping; its end opens the win panel.
class VictoryParticle : public engine::Component {
  protected:
    void Awake() override;
};

// Finds the dirt surface a mission template carries: on the dirty child itself or on its
// first child. Exactly CleanManager, not a look-only CleanTest.
CleanManager* FindCleanManager(engine::GameObject& dirtyChild);

}  // namespace game
