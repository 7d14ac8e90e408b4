// The mesh reader, through the loader the game uses: a refused file is one error line.
#include <string>

#include "FuzzDriver.h"
#include "engine/assets/MeshData.h"
#include "engine/assets/Resources.h"
#include "engine/render/Renderer.h"

const char* const fuzz::HarnessName = "mesh";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& root = fuzz::ScratchFolder();
    fuzz::WriteFile(root + "/Fuzz.mesh", data, size);
    engine::Resources::Reset();  // forget the last case, its miss included
    engine::Resources::SetRoot(root);
    engine::RegisterRenderLoaders();
    fuzz::LogWatch log;
    auto mesh = engine::Resources::Load<engine::MeshData>("Fuzz");
    if (!mesh) log.ExpectOneRefusal("Fuzz.mesh");
    fuzz::Note(!mesh);
    return 0;
}
