/*
 * Builds UI sprites from textures and works out their texture coordinates and canvas size.
 * LoadFile loads the picture, wraps it whole through FromTexture, and then lets a JSON file beside
 * it override border and scale. The sprite must exist before that file is read, since the border
 * is checked against its rect.
 */
#include "engine/render/Sprite.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

// For "a.png" this tries "a.sprite.json" first and then "a.png.sprite.json"; the first regular
// file wins.
std::optional<std::filesystem::path> FindSidecar(const std::filesystem::path& png) {
    std::filesystem::path candidates[] = {
        std::filesystem::path(png).replace_extension(".sprite.json"),
        std::filesystem::path(png.string() + ".sprite.json"),
    };
    // With an error code the check reports a failure as "not a file" and does not throw.
    std::error_code ec;
    for (auto& c : candidates)
        if (std::filesystem::is_regular_file(c, ec)) return c;
    return std::nullopt;
}

// Reads border and pixelsPerUnit; anything malformed is reported and left at its default.
void ReadSidecar(const std::filesystem::path& file, Sprite& sprite) {
    std::ifstream in(file);
    // The false argument turns off exceptions: bad JSON, or a file that did not open, yields a
    // discarded value caught below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    auto fail = [&](const std::string& why) {
        Log::Warning("Sprite::LoadFile(): ignoring " + file.string() + ": " + why);
    };
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    if (j.contains("border")) {
        const auto& b = j["border"];
        if (!b.is_array() || b.size() != 4)
            return fail("\"border\" must be [left, bottom, right, top]");
        glm::vec4 border;
        for (int i = 0; i < 4; ++i) {
            if (!b[i].is_number() || b[i].get<float>() < 0.0f)
                return fail("\"border\" values must be numbers of at least 0");
            border[i] = b[i].get<float>();
        }
        float w = static_cast<float>(sprite.rect.w), h = static_cast<float>(sprite.rect.h);
        // Opposite edges may meet but not overlap: on a picture 64 wide, left 40 and right 30 add
        // up to 70 and are refused.
        if (border.x + border.z > w || border.y + border.w > h)
            return fail("\"border\" is larger than the picture");
        sprite.border = border;
    }
    if (j.contains("pixelsPerUnit")) {
        const auto& p = j["pixelsPerUnit"];
        if (!p.is_number() || p.get<float>() <= 0.0f)
            return fail("\"pixelsPerUnit\" must be above 0");
        sprite.pixelsPerUnit = p.get<float>();
    }
}

}  // namespace

glm::vec4 Sprite::Uv() const {
    if (!texture || texture->Width() == 0 || texture->Height() == 0)
        return {0.0f, 0.0f, 1.0f, 1.0f};
    float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    // In a 64 x 64 texture, a rect at (16, 0) sized 32 x 32 gives (0.25, 0, 0.75, 0.5).
    return {rect.x / w, rect.y / h, (rect.x + rect.w) / w, (rect.y + rect.h) / h};
}

glm::vec2 Sprite::NativeSize() const {
    return glm::vec2(rect.w, rect.h) / std::max(pixelsPerUnit, 1e-6f);
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture) {
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    // The size is read before the pointer is moved away on the next line.
    sprite->rect = {0, 0, texture->Width(), texture->Height()};
    sprite->texture = std::move(texture);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::filesystem::path& png) {
    auto sprite = FromTexture(Texture::LoadFile(png));
    if (!sprite) return nullptr;
    if (auto sidecar = FindSidecar(png)) ReadSidecar(*sidecar, *sprite);
    return sprite;
}

}  // namespace engine
