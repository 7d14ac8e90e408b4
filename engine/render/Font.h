#pragma once

#include <filesystem>
#include <memory>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class FontWeight { Regular, Bold };

// The game's two faces (Noto Sans CJK SC regular and bold) opened through SDL2_ttf at the
// pixel sizes asked for. Works without a window. When a font file is missing, Init logs
// one error naming the file and the package (fonts-noto-cjk) and text measures as empty.
class Fonts {
  public:
#ifdef __EMSCRIPTEN__
    // The browser build packs the Simplified Chinese faces cut down to the game's glyphs
    // (scripts/web), one face per file.
    static constexpr const char* DefaultRegular = "/assets/Fonts/NotoSansSC-Regular.otf";
    static constexpr const char* DefaultBold = "/assets/Fonts/NotoSansSC-Bold.otf";
    static constexpr int SimplifiedChineseFace = 0;
#else
    static constexpr const char* DefaultRegular =
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    static constexpr const char* DefaultBold =
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    // Face index of Simplified Chinese inside the .ttc collections.
    static constexpr int SimplifiedChineseFace = 2;
#endif

    // Opens TTF and checks both files; true when both exist. Safe to call again (the
    // check and the error happen once per set of paths).
    static bool Init(const std::filesystem::path& regular = DefaultRegular,
                     const std::filesystem::path& bold = DefaultBold);
    static bool Available();
    // The face of `weight` set to `pixelSize`; nullptr when the fonts are unavailable.
    // Each weight has one face, shared by every size: the font is at this size until the
    // next Get of the same weight, so use it before asking for another. Owned here; valid
    // until Shutdown.
    static TTF_Font* Get(FontWeight weight, int pixelSize);
    // Closes every open font (end of run, tests).
    static void Shutdown();
};

}  // namespace engine
