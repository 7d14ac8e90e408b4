#include "game/gameplay/Cleaning.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <glm/geometric.hpp>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Math.h"

namespace game::cleaning {

int FanStep(float angle, int lineCount) {
    if (lineCount < 1) return 0;
    return static_cast<int>(angle / static_cast<float>(lineCount));
}

void FanDirections(glm::vec3 forward, glm::vec3 axis, float angle, int lineCount,
                   std::vector<glm::vec3>& out) {
    out.clear();
    if (lineCount < 1) return;
    out.reserve(static_cast<std::size_t>(lineCount));
    int step = FanStep(angle, lineCount);
    int first = -(lineCount / 2);
    int last = lineCount - lineCount / 2 - 1;
    for (int k = first; k <= last; ++k)
        out.push_back(engine::AngleAxis(static_cast<float>(k * step), axis) * forward);
}

std::vector<glm::vec3> FanDirections(glm::vec3 forward, glm::vec3 axis, float angle,
                                     int lineCount) {
    std::vector<glm::vec3> out;
    FanDirections(forward, axis, angle, lineCount, out);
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

float DirtOf(std::int64_t green) {
    return static_cast<float>(static_cast<double>(green) / 255.0);
}

std::int64_t SumGreen(const engine::Texture& mask) {
    const auto& px = mask.GetPixels();
    const std::uint8_t* p = px.data();
    const std::size_t n = px.size() / 4;
    std::int64_t total = 0;
    // In blocks a 32-bit sum cannot overflow, which the compiler runs four or more at a time.
    for (std::size_t k0 = 0; k0 < n; k0 += 1u << 16) {
        const std::size_t k1 = std::min(n, k0 + (1u << 16));
        std::uint32_t block = 0;
        for (std::size_t k = k0; k < k1; ++k) block += p[k * 4 + 1];
        total += block;
    }
    return total;
}

std::vector<std::int64_t> SumGreenByPiece(const engine::Texture& mask,
                                          const std::vector<std::uint8_t>& pieceOf,
                                          std::size_t pieceCount) {
    std::vector<std::int64_t> totals(pieceCount, 0);
    const auto& px = mask.GetPixels();
    if (pieceOf.size() != px.size() / 4) return totals;
    for (std::size_t k = 0; k < pieceOf.size(); ++k) {
        const std::uint8_t p = pieceOf[k];
        if (p && p <= pieceCount) totals[p - 1u] += px[k * 4 + 1];
    }
    return totals;
}

namespace {

// round(keep * dirt / 255) for bytes, in integers. The single-precision product
// keep / 255 * dirt / 255 * 255 is within 1e-4 of the exact one, and the exact one is never
// closer than 1/510 to a half (2 * keep * dirt is even, 255 * odd is not), so both round
// to the same byte.
inline std::uint32_t Kept(std::uint32_t keep, std::uint32_t dirt) {
    const std::uint32_t t = keep * dirt + 128u;
    return (t + (t >> 8)) >> 8;
}

// A stamp's rows lie a mask width apart, too far for the hardware to guess: each row asks
// for the one this many rows ahead (its first and last cache line; a brush row is short).
constexpr int AheadRows = 4;
inline void Prefetch(const std::uint8_t* row, int bytes) {
    __builtin_prefetch(row);
    __builtin_prefetch(row + bytes - 1);
}

// One texel under the brush texel b: keeps keep * dirt, becomes pure green with full alpha.
// Returns the green bytes it lost.
inline std::uint32_t StampTexel(std::uint8_t* t, const std::uint8_t* b) {
    const std::uint32_t before = t[1];
    const std::uint32_t after = Kept(b[1], before);
    t[0] = 0;
    t[1] = static_cast<std::uint8_t>(after);
    t[2] = 0;
    t[3] = 255;
    return before - after;
}

// Stamps `rows` rows of `cols` texels (RGBA): mask rows from t, tStride bytes apart, under
// brush rows from b, bStride bytes apart. Returns the green bytes lost. No branch per
// texel; four texels at a time where SSE2 is there.
std::int64_t StampRows(std::uint8_t* t, std::size_t tStride, const std::uint8_t* b,
                       std::size_t bStride, int cols, int rows) {
    std::int64_t washed = 0;
    int i0 = 0;
#if defined(__SSE2__)
    // Little-endian texels as 32-bit lanes: green is bits 8..15, alpha 24..31.
    const __m128i greenBits = _mm_set1_epi32(0xFF00);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i half = _mm_set1_epi32(128);
    const __m128i zero = _mm_setzero_si128();
    __m128i lost = zero;  // two 64-bit sums: never overflow
    const int steps = cols / 4;
    i0 = steps * 4;
    std::uint8_t* tr = t;
    const std::uint8_t* br = b;
    for (int j = 0; j < rows; ++j, tr += tStride, br += bStride) {
        if (j + AheadRows < rows) Prefetch(tr + AheadRows * tStride, cols * 4);
        for (int i = 0; i < steps; ++i) {
            auto* tp = reinterpret_cast<__m128i*>(tr + 16 * i);
            const __m128i m = _mm_loadu_si128(tp);
            const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(br + 16 * i));
            const __m128i dirt8 = _mm_and_si128(m, greenBits);  // dirt << 8
            // (dirt << 8) * (keep << 8) >> 16 = keep * dirt, in the low half of each lane.
            const __m128i p =
                _mm_add_epi32(_mm_mulhi_epu16(dirt8, _mm_and_si128(k, greenBits)), half);
            const __m128i kept8 = _mm_and_si128(_mm_add_epi32(p, _mm_srli_epi32(p, 8)), greenBits);
            _mm_storeu_si128(tp, _mm_or_si128(opaque, kept8));
            // Each lane's drop sits in one byte: the byte sums add them up.
            lost = _mm_add_epi64(lost, _mm_sad_epu8(_mm_sub_epi32(dirt8, kept8), zero));
        }
    }
    alignas(16) std::uint64_t sums[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), lost);
    washed = static_cast<std::int64_t>(sums[0] + sums[1]);
#endif
    for (int j = 0; j < rows && i0 < cols; ++j, t += tStride, b += bStride)
        for (int i = i0; i < cols; ++i) washed += StampTexel(t + 4 * i, b + 4 * i);
    return washed;
}

// Where the run of bytes equal to p[i] ends (n at most), sixteen bytes a step where SSE2
// is there.
int RunEnd(const std::uint8_t* p, int i, int n) {
    const std::uint8_t v = p[i];
    int end = i + 1;
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(static_cast<char>(v));
    for (; end + 16 <= n; end += 16) {
        const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + end));
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(got, want)));
        if (same != 0xFFFFu) return end + std::countr_one(same);
    }
#endif
    while (end < n && p[end] == v) ++end;
    return end;
}

// One row over the pieces' texels: each run of texels of one piece is stamped as a row of
// its own and its drop comes off that piece at once (most rows of a stamp are one run).
std::int64_t StampRowByPiece(std::uint8_t* t, const std::uint8_t* b, int n,
                             const std::uint8_t* pieceOf, const PieceLedger& pieces) {
    std::int64_t washed = 0;
    for (int i = 0; i < n;) {
        const std::uint8_t piece = pieceOf[i];
        const int end = RunEnd(pieceOf, i, n);
        const std::int64_t drop = StampRows(t + 4 * i, 0, b + 4 * i, 0, end - i, 1);
        if (piece != 0 && piece <= pieces.count) pieces.green[piece - 1u] -= drop;
        washed += drop;
        i = end;
    }
    return washed;
}

}  // namespace

std::uint8_t KeptByte(std::uint8_t keep, std::uint8_t dirt) {
    return static_cast<std::uint8_t>(Kept(keep, dirt));
}

std::int64_t Stamp(engine::Texture& mask, const engine::Texture& brush, int px, int py,
                   const PieceLedger& pieces) {
    const int bw = brush.Width(), bh = brush.Height();
    const int mw = mask.Width(), mh = mask.Height();
    const int ox = px - bw / 2, oy = py - bh / 2;
    // Only the part of the brush that lands on the mask.
    const int i0 = std::max(0, -ox), i1 = std::min(bw, mw - ox);
    const int j0 = std::max(0, -oy), j1 = std::min(bh, mh - oy);
    if (i0 >= i1 || j0 >= j1) return 0;
    const int cols = i1 - i0, rows = j1 - j0;

    const std::size_t bStride = static_cast<std::size_t>(bw) * 4;
    const std::size_t mStride = static_cast<std::size_t>(mw) * 4;
    const std::uint8_t* b = brush.GetPixels().data() + static_cast<std::size_t>(j0) * bStride +
                            static_cast<std::size_t>(i0) * 4;
    const std::size_t first =
        static_cast<std::size_t>(oy + j0) * static_cast<std::size_t>(mw) + ox + i0;
    std::uint8_t* t = mask.Data() + first * 4;
    const bool byPiece = pieces.pieceOf && pieces.green && pieces.count > 0;
    if (!byPiece) {
        mask.MarkChanged({ox + i0, oy + j0, cols, rows});
        return StampRows(t, mStride, b, bStride, cols, rows);
    }
    std::int64_t washed = 0;
    const std::uint8_t* rowPieces = pieces.pieceOf + first;
    for (int j = 0; j < rows; ++j, t += mStride, b += bStride, rowPieces += mw) {
        if (j + AheadRows < rows) {
            Prefetch(t + AheadRows * mStride, cols * 4);
            Prefetch(rowPieces + static_cast<std::size_t>(AheadRows) * mw, cols);
        }
        washed += StampRowByPiece(t, b, cols, rowPieces, pieces);
    }
    mask.MarkChanged({ox + i0, oy + j0, cols, rows});
    return washed;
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
