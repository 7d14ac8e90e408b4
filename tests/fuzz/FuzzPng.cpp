// Images through the texture loader: a refused file is one error line.
#include <string>

#include "FuzzDriver.h"
#include "engine/render/Texture.h"

const char* const fuzz::HarnessName = "png";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = fuzz::ScratchFolder() + "/Fuzz.png";
    fuzz::WriteFile(file, data, size);
    fuzz::LogWatch log;
    auto texture = engine::Texture::LoadFile(file);
    if (!texture) log.ExpectOneRefusal("Fuzz.png");
    fuzz::Note(!texture);
    return 0;
}
