#include "support/raster/font.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/raster/surface.h"

namespace tavri::support::raster {
namespace {

// One FreeType face and one HarfBuzz face per font file, for the life of the process.
struct FileFace {
    FT_Face ft_face = nullptr;
    cairo_font_face_t* cairo_face = nullptr;
    hb_face_t* hb_face = nullptr;
};

FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        FT_Init_FreeType(&made);
        return made;
    }();
    return library;
}

std::mutex& font_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Null faces when the file cannot be opened as a font.
const FileFace& file_face(const std::filesystem::path& file) {
    // Kept to the very end of the process: fonts made from a face may outlive static data.
    static auto& faces = *new std::map<std::filesystem::path, FileFace>;
    const auto found = faces.find(file);
    if (found != faces.end()) {
        return found->second;
    }
    FileFace face;
    if (freetype() != nullptr && FT_New_Face(freetype(), file.c_str(), 0, &face.ft_face) == 0) {
        face.cairo_face = cairo_ft_font_face_create_for_ft_face(face.ft_face, 0);
        hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
        face.hb_face = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
    }
    return faces.emplace(file, face).first->second;
}

cairo_scaled_font_t* make_scaled_font(cairo_font_face_t* face, int size) {
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, size, size);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &matrix, &identity, options);
    cairo_font_options_destroy(options);
    return scaled;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

}  // namespace

struct Font::Face {
    Face(cairo_scaled_font_t* scaled_font, hb_font_t* shaper, int pixel_size)
        : scaled(scaled_font), hb_font(shaper), size(pixel_size) {
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(scaled, &extents);
        ascent = extents.ascent;
        height = static_cast<int>(std::ceil(extents.ascent + extents.descent));
    }
    ~Face() {
        cairo_scaled_font_destroy(scaled);
        if (hb_font != nullptr) {
            hb_font_destroy(hb_font);
        }
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    // The glyphs of one line from x = 0 on the baseline y = 0, and the advance of the line.
    [[nodiscard]] std::pair<std::vector<cairo_glyph_t>, double> shape(std::string_view line) const;

    cairo_scaled_font_t* scaled;
    hb_font_t* hb_font;  // null for the default font, which Cairo lays out alone
    int size;
    double ascent = 0;
    int height = 0;
};

std::pair<std::vector<cairo_glyph_t>, double> Font::Face::shape(std::string_view line) const {
    std::vector<cairo_glyph_t> glyphs;
    if (line.empty()) {
        return {glyphs, 0.0};
    }
    if (hb_font == nullptr) {
        cairo_glyph_t* made = nullptr;
        int count = 0;
        cairo_scaled_font_text_to_glyphs(scaled, 0, 0, line.data(), static_cast<int>(line.size()),
                                         &made, &count, nullptr, nullptr, nullptr);
        glyphs.assign(made, made + count);
        cairo_glyph_free(made);
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(scaled, glyphs.data(), count, &extents);
        return {glyphs, extents.x_advance};
    }
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()), 0,
                       static_cast<int>(line.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(hb_font, buffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    double x = 0;
    double y = 0;
    glyphs.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        glyphs.push_back({infos[i].codepoint, x + positions[i].x_offset / 64.0,
                          y - positions[i].y_offset / 64.0});
        x += positions[i].x_advance / 64.0;
        y -= positions[i].y_advance / 64.0;
    }
    hb_buffer_destroy(buffer);
    return {glyphs, x};
}

Font Font::load(const std::filesystem::path& file, int pixel_size) {
    pixel_size = std::max(1, pixel_size);
    const std::lock_guard lock(font_mutex());
    static std::map<std::pair<std::filesystem::path, int>, std::shared_ptr<const Face>> fonts;
    auto& font = fonts[{file, pixel_size}];
    if (!font) {
        const FileFace& face = file_face(file);
        if (face.cairo_face == nullptr) {
            font = default_font(pixel_size).m_face;
        } else {
            hb_font_t* shaper = hb_font_create(face.hb_face);
            hb_ot_font_set_funcs(shaper);
            hb_font_set_scale(shaper, pixel_size * 64, pixel_size * 64);
            font = std::make_shared<const Face>(make_scaled_font(face.cairo_face, pixel_size),
                                                shaper, pixel_size);
        }
    }
    return Font(font);
}

Font Font::default_font(int pixel_size) {
    pixel_size = std::max(1, pixel_size);
    static std::map<int, std::shared_ptr<const Face>> fonts;
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    auto& font = fonts[pixel_size];
    if (!font) {
        cairo_font_face_t* face = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                                             CAIRO_FONT_WEIGHT_BOLD);
        font =
            std::make_shared<const Face>(make_scaled_font(face, pixel_size), nullptr, pixel_size);
        cairo_font_face_destroy(face);
    }
    return Font(font);
}

bool Font::is_default() const {
    return m_face->hb_font == nullptr;
}

int Font::pixel_size() const {
    return m_face->size;
}

int Font::line_height() const {
    return m_face->height;
}

Size Font::measure(std::string_view text) const {
    if (text.empty()) {
        return {0, 0};
    }
    double width = 0;
    const std::vector<std::string_view> lines = split_lines(text);
    for (const std::string_view line : lines) {
        width = std::max(width, m_face->shape(line).second);
    }
    return {static_cast<int>(std::ceil(width)), m_face->height * static_cast<int>(lines.size())};
}

void Picture::draw_text(const Font& font, std::string_view text, double x, double y, Rgba colour) {
    if (empty() || text.empty()) {
        return;
    }
    cairo_t* context = cairo_create(m_surface->surface);
    cairo_set_scaled_font(context, font.m_face->scaled);
    cairo_set_source_rgba(context, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                          colour.alpha / 255.0);
    double baseline = y + font.m_face->ascent;
    for (const std::string_view line : split_lines(text)) {
        auto [glyphs, advance] = font.m_face->shape(line);
        for (cairo_glyph_t& glyph : glyphs) {
            glyph.x += x;
            glyph.y += baseline;
        }
        cairo_show_glyphs(context, glyphs.data(), static_cast<int>(glyphs.size()));
        baseline += font.m_face->height;
    }
    cairo_destroy(context);
}

}  // namespace tavri::support::raster
