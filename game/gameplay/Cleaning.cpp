#include "game/gameplay/Cleaning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <glm/geometric.hpp>
#include <vector>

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
            if (p && p <= pieceCount)
                totals[p - 1u] += static_cast<float>(px[k * 4 + 1]) / 255.0f;
        }
    return totals;
}

namespace {

// What a stamp writes for every (brush green, dirt green) byte pair: the dirt kept,
// keep * dirt in single precision rounded to a byte, exactly as the texel-by-texel
// arithmetic rounds it. Indexed brush << 8 | dirt; 64 KB, made on the first stamp.
const std::uint8_t* KeptTable() {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(256 * 256);
        for (int b = 0; b < 256; ++b) {
            const float keep = static_cast<float>(b) / 255.0f;
            for (int d = 0; d < 256; ++d) {
                const float a = static_cast<float>(d) / 255.0f;
                t[static_cast<std::size_t>(b << 8 | d)] = static_cast<std::uint8_t>(
                    std::lround(std::clamp(keep * a, 0.0f, 1.0f) * 255.0f));
            }
        }
        return t;
    }();
    return table.data();
}

// The dirt a texel loses when its byte drops by `k` (0..255), as the total counts it.
const float* LossTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int k = 0; k < 256; ++k) t[static_cast<std::size_t>(k)] = static_cast<float>(k) / 255.0f;
        return t;
    }();
    return table.data();
}

}  // namespace

void Stamp(engine::Texture& mask, const engine::Texture& brush, int px, int py, float& dirtAmount,
           const PieceLedger& pieces) {
    const int bw = brush.Width(), bh = brush.Height();
    const int mw = mask.Width(), mh = mask.Height();
    const int ox = px - bw / 2, oy = py - bh / 2;
    // Only the part of the brush that lands on the mask.
    const int i0 = std::max(0, -ox), i1 = std::min(bw, mw - ox);
    const int j0 = std::max(0, -oy), j1 = std::min(bh, mh - oy);
    if (i0 >= i1 || j0 >= j1) return;
    const int cols = i1 - i0, rows = j1 - j0;

    const std::uint8_t* kept = KeptTable();
    const std::uint8_t* bp = brush.GetPixels().data();
    std::uint8_t* mp = mask.Data();
    // What each texel lost, brush column by column (x outer, y inner): the order the total
    // has always been taken off in, whatever order the texels are written in.
    thread_local std::vector<std::uint8_t> drop;
    drop.resize(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    std::uint8_t* dp = drop.data();
    unsigned dropped = 0;
    // Rows in memory order: every written texel is pure green with full alpha.
    for (int j = 0; j < rows; ++j) {
        const std::uint8_t* b =
            bp + (static_cast<std::size_t>(j0 + j) * static_cast<std::size_t>(bw) + i0) * 4 + 1;
        std::uint8_t* t =
            mp + (static_cast<std::size_t>(oy + j0 + j) * static_cast<std::size_t>(mw) + ox + i0) * 4;
        std::uint8_t* d = dp + j;
        for (int i = 0; i < cols; ++i, b += 4, t += 4, d += rows) {
            const std::uint8_t before = t[1];
            const std::uint8_t after = kept[static_cast<unsigned>(*b) << 8 | before];
            t[0] = 0;
            t[1] = after;
            t[2] = 0;
            t[3] = 255;
            *d = static_cast<std::uint8_t>(before - after);
            dropped |= *d;
        }
    }
    // The total loses what the texels really lost, one texel at a time in single precision
    // (taking off 0 changes nothing, so unchanged texels are passed over).
    if (dropped != 0) {
        const float* loss = LossTable();
        float total = dirtAmount;
        for (std::size_t k = 0, n = drop.size(); k < n; ++k)
            if (dp[k] != 0) total -= loss[dp[k]];
        dirtAmount = total;
        // Each piece loses its own texels' share, in the same order.
        const bool byPiece = pieces.pieceOf && pieces.amounts && pieces.count > 0;
        for (int i = 0; byPiece && i < cols; ++i)
            for (int j = 0; j < rows; ++j) {
                const std::uint8_t d = dp[static_cast<std::size_t>(i) * rows + j];
                if (d == 0) continue;
                const std::size_t texel =
                    static_cast<std::size_t>(oy + j0 + j) * static_cast<std::size_t>(mw) + ox + i0 + i;
                const std::uint8_t piece = pieces.pieceOf[texel];
                if (piece != 0 && piece <= pieces.count) pieces.amounts[piece - 1u] -= loss[d];
            }
    }
    mask.MarkChanged({ox + i0, oy + j0, cols, rows});
}

bool WorthSendingTogether(const engine::TexelRect& waiting, const engine::TexelRect& next) {
    if (waiting.Empty() || next.Empty()) return true;
    auto area = [](const engine::TexelRect& r) { return static_cast<long long>(r.w) * r.h; };
    return area(waiting.Union(next)) <= 2 * (area(waiting) + area(next));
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
