#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

// RGBA8 pixels, pixel (x, y) with y = 0 on the bottom row (texture coordinate v = 0).
// PNG files hold the top row first; reading and writing flip the rows.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, bottom row first

    Image() = default;
    Image(int w, int h, std::array<std::uint8_t, 4> fill = {0, 0, 0, 0});

    std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Straight (not premultiplied) alpha, 8 bits per channel, no time stamps: the same image
// always gives the same bytes.
bool WritePng(const std::filesystem::path& file, const Image& image, std::string* error);
std::optional<Image> ReadPng(const std::filesystem::path& file, std::string* error);

}  // namespace assetgen
