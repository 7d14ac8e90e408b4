#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/assetgen/ModelBuilder.h"

namespace assetgen {

// Where one washable piece of a model sits, for pointing the player at it: the centre of
// its faces and their mean outward direction (both area-weighted, model space). The mean
// is short for a piece that faces every way (a wheel), long for a flat side.
struct PieceSummary {
    std::string name;
    glm::vec3 centre{0.0f};
    glm::vec3 normal{0.0f};
    float area = 0.0f;
};

std::vector<PieceSummary> SummarisePieces(const Model& model);

// The pieces as the mission template lists them: [{"name", "centre", "normal"}...] in
// piece order (index i is red i + 1 in the part map).
nlohmann::json PiecesJson(const Model& model);

}  // namespace assetgen
