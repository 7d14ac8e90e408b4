#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

// The washing rules in plain functions, so the numbers can be checked on their own.
namespace game::cleaning {

// Rays 0 to lineCount - 1 of a fan are turned k * step degrees about the fan's axis, k
// running from -(lineCount / 2) to lineCount - lineCount / 2 - 1; the step is the fan width
// over the ray count, truncated to whole degrees.
int FanStep(float angle, int lineCount);
std::vector<glm::vec3> FanDirections(glm::vec3 forward, glm::vec3 axis, float angle, int lineCount);
// The same into `out` (emptied first), for a caller that keeps the storage between ticks.
void FanDirections(glm::vec3 forward, glm::vec3 axis, float angle, int lineCount,
                   std::vector<glm::vec3>& out);

// The texel a texture coordinate falls on (trunc(u * width), trunc(v * height)).
glm::ivec2 TexelOf(glm::vec2 uv, int width, int height);
// A hit this close (Manhattan distance below 7 texels) to the last accepted one is dropped.
constexpr int MinPaintDistance = 7;
bool FarEnough(glm::ivec2 texel, glm::ivec2 last);

// Percentage of dirt still shown, 100 down to 0, from the dirt left and the mission's rate,
// in single precision as the bar has always computed it. A mask without dirt reads clean.
int RemainingPercent(float dirtAmount, float dirtAmountTotal, int rate);

// Dirt is counted in green bytes, 255 for a texel full of it, so a count is exactly what
// the mask holds whatever order it was washed in. The amounts the bar and the pieces read
// are these counts over 255 (texels' worth of green, each texel 0..1).
float DirtOf(std::int64_t green);

// Sum of the green channel, in bytes.
std::int64_t SumGreen(const engine::Texture& mask);
// The same sum split by piece: texel k counts for piece pieceOf[k] - 1 (0, or a piece past
// pieceCount: for none).
std::vector<std::int64_t> SumGreenByPiece(const engine::Texture& mask,
                                          const std::vector<std::uint8_t>& pieceOf,
                                          std::size_t pieceCount);

// The pieces' counts a stamp keeps: pieceOf holds 1 + the piece of every mask texel (0, or
// a piece past count: none), green the count of each of the count pieces.
struct PieceLedger {
    const std::uint8_t* pieceOf = nullptr;
    std::int64_t* green = nullptr;
    std::size_t count = 0;
};

// Each masked texel keeps keep * dirt (brush green times mask green, rounded to the 8-bit
// channel), exactly as the single-precision product rounds it.
std::uint8_t KeptByte(std::uint8_t keep, std::uint8_t dirt);

// Stamps the brush centred on texel (px, py): each masked texel keeps brush-green times its
// dirt (KeptByte) and becomes pure green with full alpha. Brush texels that fall outside
// the mask are skipped. Returns the green bytes washed off (what the stored bytes really
// dropped, so re-spraying a washed spot returns 0); with a ledger, each piece's count also
// loses what its own texels dropped.
std::int64_t Stamp(engine::Texture& mask, const engine::Texture& brush, int px, int py,
                   const PieceLedger& pieces = {});

// Whether a changed rectangle waiting for its upload and the next one go up as one: their
// bounding rectangle holds at most twice the texels of the two (nothing waiting: always).
bool WorthSendingTogether(const engine::TexelRect& waiting, const engine::TexelRect& next);

// A piece reads clean once less than this share of its own dirt is left (what the spray's
// soft rim leaves at the edges no longer shows), and only a piece that had at least
// PieceMinDirt (texels' worth of green) can come clean at all: one the generator left
// spotless never chimes.
constexpr float PieceCleanShare = 0.15f;
constexpr float PieceMinDirt = 1.0f;
bool PieceIsClean(float amount, float total);

// "MM:SS" of a mission clock, minutes unbounded.
std::string ClockLabel(float seconds);

// The spray tick: returns true on the step that fires (when the button is held), and
// keeps the tick timer as the controller does (the firing step adds no time).
constexpr float SprayInterval = 0.1f;
bool AdvanceSprayTimer(float& timer, float dt);

// Start pitch for the look controls: the scene's pitch mirrored, clamped to the look limit.
constexpr float PitchLimit = 80.0f;
float StartPitch(float pitchDegrees);

// Where the joystick knob goes for a finger offset `v` from its rest point, and whether the
// offset is far enough to walk.
struct KnobResult {
    glm::vec2 offset;
    bool walks;
};
KnobResult KnobFor(glm::vec2 v, float pointDis);

}  // namespace game::cleaning
