#include "engine/render/Font.h"

#include <SDL_ttf.h>

#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

void CloseAll();

struct FontState {
    // Fonts still open at exit are closed here, so nothing of SDL_ttf is left dangling.
    ~FontState();

    bool ttfOpen = false;
    bool checked = false;
    bool available = false;
    std::filesystem::path regular = Fonts::DefaultRegular;
    std::filesystem::path bold = Fonts::DefaultBold;
    // One face per weight, set to the size last asked for: each open face of these
    // collections holds about 3 MB of tables, the size is only a scale on top.
    struct Face {
        TTF_Font* font = nullptr;
        bool tried = false;  // a file that does not open is tried (and logged) once
        int size = 0;
        std::set<int> badSizes;  // sizes the face refused, logged once each
    };
    std::map<FontWeight, Face> open;
};

FontState& S() {
    static FontState state;
    return state;
}

bool FileThere(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return true;
    Log::Error("Fonts: missing font file " + file.string() +
               " (install the Debian package fonts-noto-cjk); text will not be drawn");
    return false;
}

void Close(std::map<FontWeight, FontState::Face>& open) {
    for (auto& [weight, face] : open)
        if (face.font) TTF_CloseFont(face.font);
    open.clear();
}

void CloseAll() {
    Close(S().open);
}

FontState::~FontState() {
    Close(open);
    if (ttfOpen) TTF_Quit();
}

}  // namespace

bool Fonts::Init(const std::filesystem::path& regular, const std::filesystem::path& bold) {
    auto& s = S();
    if (s.checked && s.regular == regular && s.bold == bold) return s.available;
    CloseAll();
    s.regular = regular;
    s.bold = bold;
    s.checked = true;
    if (!s.ttfOpen) {
        if (TTF_Init() != 0) {
            Log::Error(std::string("Fonts::Init(): SDL_ttf failed to start: ") + TTF_GetError());
            s.available = false;
            return false;
        }
        s.ttfOpen = true;
    }
    // Both are checked so a missing pair reports both files at once.
    bool haveRegular = FileThere(regular);
    bool haveBold = FileThere(bold);
    s.available = haveRegular && haveBold;
    return s.available;
}

bool Fonts::Available() {
    if (!S().checked) Init();
    return S().available;
}

TTF_Font* Fonts::Get(FontWeight weight, int pixelSize) {
    if (!Available() || pixelSize <= 0) return nullptr;
    auto& s = S();
    auto& face = s.open[weight];
    const auto& file = weight == FontWeight::Bold ? s.bold : s.regular;
    if (!face.tried) {
        face.tried = true;
        face.font = TTF_OpenFontIndex(file.c_str(), pixelSize, SimplifiedChineseFace);
        if (!face.font) {
            // Remembered as a miss so a damaged file logs once, not once per label.
            Log::Error("Fonts::Get(): cannot open " + file.string() + ": " + TTF_GetError());
            return nullptr;
        }
        TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
        face.size = pixelSize;
    }
    if (!face.font || face.badSizes.count(pixelSize)) return nullptr;
    if (face.size != pixelSize) {
        if (TTF_SetFontSize(face.font, pixelSize) != 0) {
            face.badSizes.insert(pixelSize);
            Log::Error("Fonts::Get(): " + file.string() + " cannot be set to " +
                       std::to_string(pixelSize) + " px: " + TTF_GetError());
            // What it was set to before is still in force.
            return nullptr;
        }
        face.size = pixelSize;
    }
    return face.font;
}

void Fonts::Shutdown() {
    auto& s = S();
    CloseAll();
    if (s.ttfOpen) TTF_Quit();
    s.ttfOpen = false;
    s.checked = false;
    s.available = false;
}

}  // namespace engine
