/*
 * Holds the RGBA pixel buffer's constructor and converts between that buffer and PNG files through
 * libpng's simplified API. Both directions use a negative row stride, because the buffer starts
 * with the bottom row and the file with the top one. Failures come back as false or an empty
 * optional, with a message if the caller passed a string.
 */
#include "tools/assetgen/Image.h"

#include <png.h>

#include <cstring>
#include <system_error>

namespace assetgen {

Image::Image(int w, int h, std::array<std::uint8_t, 4> fill) : width(w), height(h) {
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], fill.data(), 4);
}

bool WritePng(const std::filesystem::path& file, const Image& image, std::string* error) {
    // Checked first because libpng reads as many bytes as width and height promise, whatever the
    // vector holds.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        if (error) *error = "WritePng(): image size does not match its pixels";
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Written beside the target and renamed afterwards, so a write that fails halfway leaves an
    // existing file as it was.
    std::filesystem::path temp = file;
    temp += ".tmp";
    // A negative stride hands libpng the bottom row last: the file gets the top row first.
    const png_int_32 stride = -static_cast<png_int_32>(image.width * 4);
    if (!png_image_write_to_file(&png, temp.c_str(), 0, image.rgba.data(), stride, nullptr)) {
        if (error) *error = "cannot write " + file.string() + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        if (error) *error = "cannot rename " + temp.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::optional<Image> ReadPng(const std::filesystem::path& file, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) {
        if (error) *error = "cannot read " + file.string() + ": " + png.message;
        return std::nullopt;
    }
    // Set after the header is read, which fills in the file's own format; this asks libpng to
    // convert to four 8-bit channels, the layout the buffer is sized for.
    png.format = PNG_FORMAT_RGBA;
    Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    const png_int_32 stride = -static_cast<png_int_32>(png.width * 4);
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), stride, nullptr)) {
        if (error) *error = "cannot decode " + file.string() + ": " + png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

}  // namespace assetgen
