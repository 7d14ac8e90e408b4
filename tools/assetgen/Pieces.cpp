/*
 * Sums up where the faces of each part lie and which way they point, weighted by area, and offers
 * the result as JSON.
 */
#include "tools/assetgen/Pieces.h"

#include <glm/geometric.hpp>

namespace assetgen {

std::vector<PieceSummary> SummarisePieces(const Model& model) {
    std::vector<PieceSummary> out(model.partNames.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i].name = model.partNames[i];
    for (const Face& f : model.faces) {
        if (f.part < 0 || static_cast<std::size_t>(f.part) >= out.size() || f.points.size() < 3)
            continue;
        // Fan of triangles from the first point: area and centroid of a convex face.
        float area = 0.0f;
        glm::vec3 centre(0.0f);
        for (std::size_t k = 1; k + 1 < f.points.size(); ++k) {
            const glm::vec3 a = f.points[0], b = f.points[k], c = f.points[k + 1];
            const float t = 0.5f * glm::length(glm::cross(b - a, c - a));
            area += t;
            // A sum of triangle centroids weighted by area, not yet a position; the last loop
            // divides it by the piece's whole area.
            centre += t * (a + b + c) / 3.0f;
        }
        if (area <= 0.0f) continue;
        auto& p = out[static_cast<std::size_t>(f.part)];
        p.centre += centre;
        p.normal += area * f.normal;
        p.area += area;
    }
    for (auto& p : out) {
        // A piece without area keeps its zero centre and normal but stays in the list, so that
        // index i still belongs to part i.
        if (p.area <= 0.0f) continue;
        p.centre /= p.area;
        p.normal /= p.area;
    }
    return out;
}

nlohmann::json PiecesJson(const Model& model) {
    auto vec = [](glm::vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); };
    nlohmann::json out = nlohmann::json::array();
    for (const auto& p : SummarisePieces(model))
        out.push_back({{"name", p.name}, {"centre", vec(p.centre)}, {"normal", vec(p.normal)}});
    return out;
}

}  // namespace assetgen
