// Content generator: writes the 3D assets (meshes, dirt masks, brush, grime, street
// layout) below an assets folder, or renders preview pictures of what it wrote.
//
//   jw_assetgen --out DIR [--seed N] [--stamp FILE]
//   jw_assetgen --preview ASSETS_DIR OUT_DIR
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/assetgen/Generate.h"

namespace {

// Returns the exit code so that main can end with it directly: 2 means a bad command line, 1 means
// the work itself failed.
int Usage(const char* why) {
    std::fprintf(stderr,
                 "jw_assetgen: %s\n"
                 "usage: jw_assetgen --out DIR [--seed N] [--stamp FILE]\n"
                 "       jw_assetgen --preview ASSETS_DIR OUT_DIR\n",
                 why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, stamp, previewFrom, previewTo;
    std::uint32_t seed = assetgen::DefaultSeed;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Advances i as well, so the loop does not read the value as an option. Whatever follows
        // is taken, even text that starts with dashes.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--out") {
            const char* v = next();
            if (!v) return Usage("--out needs a folder");
            out = v;
        } else if (arg == "--stamp") {
            const char* v = next();
            if (!v) return Usage("--stamp needs a file");
            stamp = v;
        } else if (arg == "--seed") {
            const char* v = next();
            if (!v) return Usage("--seed needs a number");
            const std::string_view text = v;
            // The end check refuses trailing text such as "12x", and ec reports text that is no
            // number or does not fit in 32 bits.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
            if (ec != std::errc() || end != text.data() + text.size())
                return Usage("--seed needs a whole number");
        } else if (arg == "--preview") {
            // Two separate statements fix the order in which the arguments are consumed.
            const char* from = next();
            const char* to = next();
            if (!from || !to)
                return Usage("--preview needs the assets folder and an output folder");
            previewFrom = from;
            previewTo = to;
        } else {
            return Usage(("unknown argument " + std::string(arg)).c_str());
        }
    }
    std::string error;
    // Preview wins: if --out is given too, nothing is generated.
    if (!previewFrom.empty()) {
        if (!assetgen::RenderPreviews(previewFrom, previewTo, &error)) {
            std::fprintf(stderr, "jw_assetgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // A --stamp or --seed without --out also ends here.
    if (out.empty()) return Usage("nothing to do");
    if (!assetgen::GenerateAll(out, seed, &error)) {
        std::fprintf(stderr, "jw_assetgen: %s\n", error.c_str());
        return 1;
    }
    // Written only after generation succeeded, so a failed run does not renew the stamp.
    if (!stamp.empty()) {
        std::ofstream s(stamp, std::ios::trunc);
        s << "seed " << seed << "\n";
        // This also catches a file that could not be opened, since the stream is then already in a
        // failed state.
        if (!s) {
            std::fprintf(stderr, "jw_assetgen: cannot write %s\n", stamp.c_str());
            return 1;
        }
    }
    return 0;
}
