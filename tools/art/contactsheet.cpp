// Draws every sprite under <assets>/Sprites on one labelled page, so the whole kit can be
// judged at a glance: shapes, colours, transparency (shown over a checkerboard) and sizes.
//
//   jw_contactsheet <assets-dir> <out.png>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int Columns = 8;
constexpr int CellWidth = 240;
constexpr int CellHeight = 200;
// The picture box is 40 narrower and 50 lower than its cell. The space at the sides separates
// neighbours, and the strip below holds the label.
constexpr int ImageBox = 200;
constexpr int ImageBoxHeight = 150;
constexpr int Margin = 16;
constexpr int TitleHeight = 48;

struct Entry {
    std::string label;
    fs::path file;
};

// Returns an empty list when there is no Sprites directory, which main reports in the same way as
// a directory without pictures.
std::vector<Entry> FindSprites(const fs::path& assets) {
    std::vector<Entry> entries;
    const fs::path root = assets / "Sprites";
    if (!fs::is_directory(root)) return entries;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file() || item.path().extension() != ".png") continue;
        // Sprites/UI/Coin.png becomes "UI/Coin", with forward slashes on all platforms.
        std::string label = fs::relative(item.path(), root).replace_extension().generic_string();
        entries.push_back({label, item.path()});
    }
    // Directory iteration has no fixed order; sorting keeps a sprite's place on the page the same
    // from run to run and puts folders together.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.label < b.label; });
    return entries;
}

void DrawChecker(cairo_t* cr, double x, double y, double w, double h) {
    constexpr double Square = 10;
    // The clip set below stays in force until the matching restore. Without the pair, everything
    // drawn later would be cut to this box.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (double cy = y; cy < y + h; cy += Square) {
        for (double cx = x; cx < x + w; cx += Square) {
            // Column plus row, counted from the box's own corner, decides the shade: square (1, 0)
            // gives 1 and is dark, (1, 1) gives 2 and is light.
            const bool dark = (static_cast<int>((cx - x) / Square) + static_cast<int>((cy - y) / Square)) % 2;
            cairo_set_source_rgb(cr, dark ? 0.80 : 0.92, dark ? 0.82 : 0.93, dark ? 0.86 : 0.95);
            cairo_rectangle(cr, cx, cy, Square, Square);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// Draws one sprite scaled to fit its box (never more than 4x, so tiny sprites stay readable).
void DrawCell(cairo_t* cr, const Entry& entry, double x, double y) {
    const double boxX = x + (CellWidth - ImageBox) / 2.0;
    DrawChecker(cr, boxX, y, ImageBox, ImageBoxHeight);

    cairo_surface_t* image = cairo_image_surface_create_from_png(entry.file.c_str());
    std::string label = entry.label;
    // Cairo returns a surface in an error state rather than null when the file cannot be read, so
    // the status has to be tested, and the surface is destroyed in both cases. A bad picture costs
    // only its own cell.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const int w = cairo_image_surface_get_width(image);
        const int h = cairo_image_surface_get_height(image);
        // The tightest limit wins. A 400 x 100 sprite gets min(0.5, 1.5, 4) = 0.5 and is drawn 200
        // x 50; a 32 x 32 one gets 4 and is drawn 128 x 128.
        const double scale = std::min({ImageBox / static_cast<double>(w),
                                       ImageBoxHeight / static_cast<double>(h), 4.0});
        cairo_save(cr);
        // Moves before scaling, so the centring offset is in page pixels: the 200 x 50 picture is
        // placed 50 below the top of the box.
        cairo_translate(cr, boxX + (ImageBox - w * scale) / 2.0, y + (ImageBoxHeight - h * scale) / 2.0);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        // Undoes the move and scale, which would otherwise also apply to the label.
        cairo_restore(cr);
        label += " " + std::to_string(w) + "x" + std::to_string(h);
    } else {
        label += "  (unreadable)";
    }
    cairo_surface_destroy(image);

    cairo_set_source_rgb(cr, 0.15, 0.13, 0.22);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, label.c_str(), &ext);
    // Centres the label, but a text wider than the cell starts 2 pixels in, so its beginning stays
    // visible and it runs over to the right.
    cairo_move_to(cr, x + std::max(2.0, (CellWidth - ext.width) / 2.0), y + ImageBoxHeight + 20);
    cairo_show_text(cr, label.c_str());
}

}  // namespace

// Exits with 2 for wrong arguments, 1 when there are no sprites or the page cannot be written, and
// 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <assets-dir> <out.png>\n", argv[0]);
        return 2;
    }
    const std::vector<Entry> entries = FindSprites(argv[1]);
    if (entries.empty()) {
        std::fprintf(stderr, "jw_contactsheet: no sprites under %s/Sprites\n", argv[1]);
        return 1;
    }
    // Rounds up so that a partly filled last row gets its space: 8 sprites need 1 row, 9 need (9 +
    // 7) / 8 = 2.
    const int rows = (static_cast<int>(entries.size()) + Columns - 1) / Columns;
    const int width = Margin * 2 + Columns * CellWidth;
    const int height = TitleHeight + Margin + rows * CellHeight;

    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Fills the page with white first, since a new surface starts out black.
    cairo_paint(cr);

    const std::string title = "Jetwash sprites: " + std::to_string(entries.size());
    cairo_set_source_rgb(cr, 0.15, 0.13, 0.22);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 24);
    cairo_move_to(cr, Margin, 34);
    cairo_show_text(cr, title.c_str());

    for (size_t i = 0; i < entries.size(); ++i) {
        const int col = static_cast<int>(i) % Columns;
        const int row = static_cast<int>(i) / Columns;
        // Cells are filled from left to right, then downward. Sprite 9 is in column 1, row 1, at x
        // = 16 + 240 = 256 and y = 48 + 200 = 248.
        DrawCell(cr, entries[i], Margin + col * CellWidth, TitleHeight + row * CellHeight);
    }

    // Cairo keeps errors in its objects instead of stopping, so a page that could not be created
    // is also reported here. The status is a plain value and stays valid after both objects are
    // released.
    const cairo_status_t status = cairo_surface_write_to_png(page, argv[2]);
    cairo_destroy(cr);
    cairo_surface_destroy(page);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "jw_contactsheet: cannot write %s: %s\n", argv[2], cairo_status_to_string(status));
        return 1;
    }
    std::printf("jw_contactsheet: %zu sprites -> %s\n", entries.size(), argv[2]);
    return 0;
}
