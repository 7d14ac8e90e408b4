#include "game/gameplay/Cleaning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>

#include "engine/core/Math.h"

namespace game::cleaning {

int FanStep(float angle, int lineCount) {
    if (lineCount < 1) return 0;
    return static_cast<int>(angle / static_cast<float>(lineCount));
}

std::vector<glm::vec3> FanDirections(glm::vec3 forward, glm::vec3 axis, float angle,
                                     int lineCount) {
    std::vector<glm::vec3> out;
    if (lineCount < 1) return out;
    int step = FanStep(angle, lineCount);
    int first = -(lineCount / 2);
    int last = lineCount - lineCount / 2 - 1;
    for (int k = first; k <= last; ++k)
        out.push_back(engine::AngleAxis(static_cast<float>(k * step), axis) * forward);
    return out;
}

namespace {
// Truncation toward zero that stays defined for any float: texture coordinates come from
// content, and a wild one (or a NaN from a degenerate triangle) must not overflow the cast.
int TruncToInt(float x) {
    if (!(x == x)) return 0;
    return static_cast<int>(std::clamp(x, -1.0e8f, 1.0e8f));
}
}  // namespace

glm::ivec2 TexelOf(glm::vec2 uv, int width, int height) {
    return {TruncToInt(uv.x * static_cast<float>(width)),
            TruncToInt(uv.y * static_cast<float>(height))};
}

bool FarEnough(glm::ivec2 texel, glm::ivec2 last) {
    return std::abs(texel.x - last.x) + std::abs(texel.y - last.y) >= MinPaintDistance;
}

int RemainingPercent(float dirtAmount, float dirtAmountTotal, int rate) {
    if (!(dirtAmountTotal > 0.0f)) return 0;
    float cleaned = 1.0f - dirtAmount / dirtAmountTotal;
    int keep = 100 - rate;
    int a = static_cast<int>(cleaned * 100.0f);
    float share = static_cast<float>(keep) / 100.0f;
    float bf = cleaned / share * static_cast<float>(rate);
    int b = std::isfinite(bf) ? static_cast<int>(std::clamp(bf, -1e6f, 1e6f)) : 1000000;
    return std::clamp(100 - a - b, 0, 100);
}

float SumGreen(const engine::Texture& mask) {
    // Texel by texel in float, x outer and y inner, as the bar's total has always been made.
    float total = 0.0f;
    const auto& px = mask.GetPixels();
    const int w = mask.Width(), h = mask.Height();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            total += static_cast<float>(px[(static_cast<std::size_t>(y) * w + x) * 4 + 1]) / 255.0f;
    return total;
}

std::vector<float> SumGreenByPiece(const engine::Texture& mask,
                                   const std::vector<std::uint8_t>& pieceOf,
                                   std::size_t pieceCount) {
    std::vector<float> totals(pieceCount, 0.0f);
    const auto& px = mask.GetPixels();
    const int w = mask.Width(), h = mask.Height();
    if (pieceOf.size() != static_cast<std::size_t>(w) * h) return totals;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const std::size_t k = static_cast<std::size_t>(y) * w + x;
            const std::uint8_t p = pieceOf[k];
            if (p && p <= pieceCount) totals[p - 1u] += static_cast<float>(px[k * 4 + 1]) / 255.0f;
        }
    return totals;
}

void Stamp(engine::Texture& mask, const engine::Texture& brush, int px, int py, float& dirtAmount,
           const PieceLedger& pieces) {
    const int bw = brush.Width(), bh = brush.Height();
    const int mw = mask.Width(), mh = mask.Height();
    const int ox = px - bw / 2, oy = py - bh / 2;
    // Only the part of the brush that lands on the mask.
    const int i0 = std::max(0, -ox), i1 = std::min(bw, mw - ox);
    const int j0 = std::max(0, -oy), j1 = std::min(bh, mh - oy);
    if (i0 >= i1 || j0 >= j1) return;

    const auto& bp = brush.GetPixels();
    std::uint8_t* mp = mask.Data();
    for (int i = i0; i < i1; ++i) {
        for (int j = j0; j < j1; ++j) {
            float keep =
                static_cast<float>(bp[(static_cast<std::size_t>(j) * bw + i) * 4 + 1]) / 255.0f;
            std::uint8_t* t = mp + (static_cast<std::size_t>(oy + j) * mw + (ox + i)) * 4;
            float a = static_cast<float>(t[1]) / 255.0f;
            const float loss = a - keep * a;
            dirtAmount -= loss;
            if (pieces.amounts && loss != 0.0f) {
                const std::uint8_t p =
                    pieces.pieceOf[static_cast<std::size_t>(oy + j) * mw + (ox + i)];
                if (p && p <= pieces.count) pieces.amounts[p - 1u] -= loss;
            }
            t[0] = 0;
            t[1] =
                static_cast<std::uint8_t>(std::lround(std::clamp(keep * a, 0.0f, 1.0f) * 255.0f));
            t[2] = 0;
            t[3] = 255;
        }
    }
    mask.MarkChanged({ox + i0, oy + j0, i1 - i0, j1 - j0});
}

bool PieceIsClean(float amount, float total) {
    return total >= PieceMinDirt && amount < PieceCleanShare * total;
}

std::string ClockLabel(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    long minutes = static_cast<long>(seconds / 60.0f);
    int secs = static_cast<int>(std::fmod(seconds, 60.0f));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02d", minutes, secs);
    return buf;
}

bool AdvanceSprayTimer(float& timer, float dt) {
    if (timer < SprayInterval) {
        timer += dt;
        return false;
    }
    timer = 0.0f;
    return true;
}

float StartPitch(float pitchDegrees) {
    float p = std::fmod(pitchDegrees, 360.0f);
    return std::clamp(360.0f - p, -PitchLimit, PitchLimit);
}

KnobResult KnobFor(glm::vec2 v, float pointDis) {
    float len = glm::length(v);
    if (len > pointDis) return {v / len * pointDis, true};
    return {v, false};
}

}  // namespace game::cleaning
