#include "support/raster/font.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/raster/libraries.h"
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
        lib::FT_Init_FreeType(&made);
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
    // Every library a face needs is opened before any part of it is made, so that a missing
    // one leaves nothing half made.
    (void)lib::cairo();
    (void)lib::harfbuzz();
    FileFace face;
    if (freetype() != nullptr &&
        lib::FT_New_Face(freetype(), file.c_str(), 0, &face.ft_face) == 0) {
        face.cairo_face = lib::cairo_ft_font_face_create_for_ft_face(face.ft_face, 0);
        hb_blob_t* blob = lib::hb_blob_create_from_file(file.c_str());
        face.hb_face = lib::hb_face_create(blob, 0);
        lib::hb_blob_destroy(blob);
    }
    return faces.emplace(file, face).first->second;
}

cairo_scaled_font_t* make_scaled_font(cairo_font_face_t* face, int size) {
    cairo_matrix_t matrix;
    lib::cairo_matrix_init_scale(&matrix, size, size);
    cairo_matrix_t identity;
    lib::cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = lib::cairo_font_options_create();
    lib::cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    lib::cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    lib::cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_scaled_font_t* scaled = lib::cairo_scaled_font_create(face, &matrix, &identity, options);
    lib::cairo_font_options_destroy(options);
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

// The text shaped by HarfBuzz as one run, its direction and script guessed from the text; the
// glyphs and their positions live as long as the run.
class ShapedRun {
public:
    ShapedRun(hb_font_t* font, std::string_view text) : m_buffer(lib::hb_buffer_create()) {
        lib::hb_buffer_add_utf8(m_buffer, text.data(), static_cast<int>(text.size()), 0,
                                static_cast<int>(text.size()));
        lib::hb_buffer_guess_segment_properties(m_buffer);
        lib::hb_shape(font, m_buffer, nullptr, 0);
        hb_glyph_info_t* glyphs = lib::hb_buffer_get_glyph_infos(m_buffer, &count);
        hb_glyph_position_t* places = lib::hb_buffer_get_glyph_positions(m_buffer, &count);
        show_missing(font, glyphs, places);
        infos = glyphs;
        positions = places;
    }
    ~ShapedRun() { lib::hb_buffer_destroy(m_buffer); }
    ShapedRun(const ShapedRun&) = delete;
    ShapedRun& operator=(const ShapedRun&) = delete;

    [[nodiscard]] bool backward() const {
        return HB_DIRECTION_IS_BACKWARD(lib::hb_buffer_get_direction(m_buffer));
    }

    unsigned int count = 0;
    const hb_glyph_info_t* infos = nullptr;
    const hb_glyph_position_t* positions = nullptr;

private:
    // A character the font has no glyph for (an emoji) would be drawn as an empty box, easy to
    // take for a drawing fault: it is drawn as a question mark instead, with that mark's width.
    // The text behind it is kept, so a PDF still holds the character itself.
    void show_missing(hb_font_t* font, hb_glyph_info_t* glyphs, hb_glyph_position_t* places) const {
        hb_codepoint_t mark = 0;
        if (lib::hb_font_get_nominal_glyph(font, MISSING_MARK, &mark) == 0 || mark == 0) {
            return;
        }
        for (unsigned int i = 0; i < count; ++i) {
            if (glyphs[i].codepoint == 0) {
                glyphs[i].codepoint = mark;
                places[i].x_advance = lib::hb_font_get_glyph_h_advance(font, mark);
            }
        }
    }

    static constexpr hb_codepoint_t MISSING_MARK = '?';
    hb_buffer_t* m_buffer;
};

cairo_t* text_context(cairo_surface_t* surface, cairo_scaled_font_t* font, Rgba colour) {
    cairo_t* context = lib::cairo_create(surface);
    lib::cairo_set_scaled_font(context, font);
    lib::cairo_set_source_rgba(context, colour.red / 255.0, colour.green / 255.0,
                               colour.blue / 255.0, colour.alpha / 255.0);
    return context;
}

}  // namespace

struct Font::Face {
    Face(cairo_scaled_font_t* scaled_font, hb_font_t* shaper, int pixel_size)
        : scaled(scaled_font), hb_font(shaper), size(pixel_size) {
        cairo_font_extents_t extents;
        lib::cairo_scaled_font_extents(scaled, &extents);
        ascent = extents.ascent;
        height = static_cast<int>(std::ceil(extents.ascent + extents.descent));
    }
    ~Face() {
        lib::cairo_scaled_font_destroy(scaled);
        if (hb_font != nullptr) {
            lib::hb_font_destroy(hb_font);
        }
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    // One line shaped: its glyphs from x = 0 on the baseline y = 0, its advance, and which
    // bytes of the line each run of glyphs stands for (for text that can be selected).
    struct Line {
        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> clusters;
        cairo_text_cluster_flags_t cluster_flags{};
        double advance = 0;
    };
    [[nodiscard]] Line shape(std::string_view line) const;
    // The text shaped as one line: the advance of each cluster, put on its first byte.
    [[nodiscard]] std::vector<double> byte_advances(std::string_view text) const;

    cairo_scaled_font_t* scaled;
    hb_font_t* hb_font;  // null for the default font, which Cairo lays out alone
    int size;
    double ascent = 0;
    int height = 0;
};

Font::Face::Line Font::Face::shape(std::string_view text) const {
    Line line;
    if (text.empty()) {
        return line;
    }
    if (hb_font == nullptr) {
        cairo_glyph_t* glyphs = nullptr;
        int num_glyphs = 0;
        cairo_text_cluster_t* clusters = nullptr;
        int num_clusters = 0;
        lib::cairo_scaled_font_text_to_glyphs(scaled, 0, 0, text.data(),
                                              static_cast<int>(text.size()), &glyphs, &num_glyphs,
                                              &clusters, &num_clusters, &line.cluster_flags);
        line.glyphs.assign(glyphs, glyphs + num_glyphs);
        line.clusters.assign(clusters, clusters + num_clusters);
        lib::cairo_glyph_free(glyphs);
        lib::cairo_text_cluster_free(clusters);
        cairo_text_extents_t extents;
        lib::cairo_scaled_font_glyph_extents(scaled, line.glyphs.data(), num_glyphs, &extents);
        line.advance = extents.x_advance;
        return line;
    }
    const ShapedRun run(hb_font, text);
    const unsigned int count = run.count;
    const hb_glyph_info_t* infos = run.infos;
    const hb_glyph_position_t* positions = run.positions;
    double x = 0;
    double y = 0;
    line.glyphs.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        line.glyphs.push_back({infos[i].codepoint, x + positions[i].x_offset / 64.0,
                               y - positions[i].y_offset / 64.0});
        x += positions[i].x_advance / 64.0;
        y -= positions[i].y_advance / 64.0;
    }
    line.advance = x;
    // HarfBuzz numbers each glyph with the byte where its cluster starts, rising along the
    // glyphs (falling in right-to-left text); a cluster runs to the next cluster's start.
    std::vector<unsigned int> starts;
    for (unsigned int i = 0; i < count; ++i) {
        starts.push_back(infos[i].cluster);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    const bool backward = run.backward();
    line.cluster_flags = backward ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD : cairo_text_cluster_flags_t{};
    for (unsigned int i = 0; i < count; ++i) {
        if (i > 0 && infos[i].cluster == infos[i - 1].cluster) {
            ++line.clusters.back().num_glyphs;
            continue;
        }
        const auto next = std::upper_bound(starts.begin(), starts.end(), infos[i].cluster);
        const unsigned int end =
            next == starts.end() ? static_cast<unsigned int>(text.size()) : *next;
        line.clusters.push_back({static_cast<int>(end - infos[i].cluster), 1});
    }
    if (backward) {
        // Cairo takes clusters in the order of the text, and then reads the glyphs from the end.
        std::reverse(line.clusters.begin(), line.clusters.end());
    }
    if (!starts.empty() && starts.front() != 0) {
        line.clusters.clear();  // bytes no glyph stands for: the glyphs go without text
    }
    return line;
}

std::vector<double> Font::Face::byte_advances(std::string_view text) const {
    std::vector<double> advances(text.size(), 0.0);
    if (text.empty()) {
        return advances;
    }
    if (hb_font == nullptr) {
        // Cairo lays the default font out left to right, one cluster after the other.
        const Line line = shape(text);
        std::size_t byte = 0;
        std::size_t glyph = 0;
        for (const cairo_text_cluster_t& cluster : line.clusters) {
            const std::size_t next_glyph = glyph + static_cast<std::size_t>(cluster.num_glyphs);
            const double start = glyph < line.glyphs.size() ? line.glyphs[glyph].x : line.advance;
            const double end =
                next_glyph < line.glyphs.size() ? line.glyphs[next_glyph].x : line.advance;
            if (byte < advances.size()) {
                advances[byte] += end - start;
            }
            byte += static_cast<std::size_t>(cluster.num_bytes);
            glyph = next_glyph;
        }
        return advances;
    }
    const ShapedRun run(hb_font, text);
    const unsigned int count = run.count;
    const hb_glyph_info_t* infos = run.infos;
    const hb_glyph_position_t* positions = run.positions;
    for (unsigned int i = 0; i < count; ++i) {
        if (infos[i].cluster < advances.size()) {
            advances[infos[i].cluster] += positions[i].x_advance / 64.0;
        }
    }
    return advances;
}

namespace {

// Characters written without blanks between words, between which a line may break.
[[nodiscard]] bool is_cjk(utf8proc_int32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

enum class UnitKind { BLANK, LINE_FEED, HYPHEN, CJK, OTHER };

// One grapheme of the text: its bytes, its width as drawn and what it allows around it.
struct Unit {
    std::size_t start = 0;
    std::size_t end = 0;
    double width = 0;
    UnitKind kind = UnitKind::OTHER;
};

[[nodiscard]] UnitKind kind_of(utf8proc_int32_t c) {
    if (c == '\n') {
        return UnitKind::LINE_FEED;
    }
    if (c >= 0 && utf8proc_category(c) == UTF8PROC_CATEGORY_ZS) {
        return UnitKind::BLANK;
    }
    if (c == '\t' || c == '\r') {
        return UnitKind::BLANK;
    }
    if (c == '-') {
        return UnitKind::HYPHEN;
    }
    return is_cjk(c) ? UnitKind::CJK : UnitKind::OTHER;
}

// The graphemes of the text; a byte that is not UTF-8 is a grapheme of its own.
[[nodiscard]] std::vector<Unit> graphemes(std::string_view text,
                                          const std::vector<double>& advances) {
    std::vector<Unit> units;
    utf8proc_int32_t previous = -1;
    utf8proc_int32_t state = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        utf8proc_int32_t c = -1;
        const utf8proc_ssize_t size =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                             static_cast<utf8proc_ssize_t>(text.size() - at), &c);
        const std::size_t length = size > 0 ? static_cast<std::size_t>(size) : 1;
        const bool valid = size > 0;
        const UnitKind kind = valid ? kind_of(c) : UnitKind::OTHER;
        const bool joins = valid && previous >= 0 && !units.empty() &&
                           kind != UnitKind::LINE_FEED &&
                           units.back().kind != UnitKind::LINE_FEED &&
                           !utf8proc_grapheme_break_stateful(previous, c, &state);
        if (!joins) {
            units.push_back({at, at, 0, kind});
            if (!valid) {
                state = 0;
            }
        }
        for (std::size_t byte = at; byte < at + length; ++byte) {
            units.back().width += advances[byte];
        }
        units.back().end = at + length;
        previous = valid ? c : -1;
        at += length;
    }
    return units;
}

}  // namespace

std::vector<std::string_view> Font::wrap(std::string_view text, double width) const {
    const std::vector<Unit> units = graphemes(text, m_face->byte_advances(text));
    std::vector<std::string_view> lines;
    bool open = false;  // a line has begun (it may still be empty after a line feed)
    std::size_t line_start = 0;
    std::size_t line_end = 0;
    double line_width = 0;
    double gap = 0;  // blanks after the line's last piece, dropped if the line breaks there
    const auto close = [&] {
        lines.push_back(text.substr(line_start, line_end - line_start));
        open = false;
        line_width = 0;
        gap = 0;
    };
    const auto begin = [&](const Unit& unit) {
        open = true;
        line_start = unit.start;
        line_end = unit.end;
        line_width = unit.width;
        gap = 0;
    };
    std::size_t i = 0;
    while (i < units.size()) {
        const Unit& unit = units[i];
        if (unit.kind == UnitKind::LINE_FEED) {
            if (!open) {
                line_start = line_end = unit.start;
            }
            close();
            open = true;
            line_start = line_end = unit.end;
            ++i;
            continue;
        }
        if (unit.kind == UnitKind::BLANK) {
            if (open && line_end > line_start) {
                gap += unit.width;
            }
            ++i;
            continue;
        }
        // The piece up to the next place a line may break.
        std::size_t piece_end = i + 1;
        while (piece_end < units.size()) {
            const UnitKind before = units[piece_end - 1].kind;
            const UnitKind next = units[piece_end].kind;
            const bool hyphen_break = before == UnitKind::HYPHEN && piece_end - 1 > i &&
                                      units[piece_end - 2].kind != UnitKind::HYPHEN &&
                                      next != UnitKind::HYPHEN;
            if (next == UnitKind::BLANK || next == UnitKind::LINE_FEED || hyphen_break ||
                before == UnitKind::CJK || next == UnitKind::CJK) {
                break;
            }
            ++piece_end;
        }
        double piece_width = 0;
        for (std::size_t j = i; j < piece_end; ++j) {
            piece_width += units[j].width;
        }
        const bool started = open && line_end > line_start;
        if (started && line_width + gap + piece_width <= width) {
            line_end = units[piece_end - 1].end;
            line_width += gap + piece_width;
            gap = 0;
            i = piece_end;
            continue;
        }
        if (started) {
            close();
        }
        // The piece opens a line; one wider than a line is cut between graphemes.
        begin(units[i]);
        for (std::size_t j = i + 1; j < piece_end; ++j) {
            if (line_width + units[j].width > width) {
                close();
                begin(units[j]);
            } else {
                line_end = units[j].end;
                line_width += units[j].width;
            }
        }
        i = piece_end;
    }
    if (open || lines.empty()) {
        if (!open) {
            line_start = line_end = text.size();
        }
        lines.push_back(text.substr(line_start, line_end - line_start));
    }
    return lines;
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
            hb_font_t* shaper = lib::hb_font_create(face.hb_face);
            lib::hb_ot_font_set_funcs(shaper);
            lib::hb_font_set_scale(shaper, pixel_size * 64, pixel_size * 64);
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
        cairo_font_face_t* face = lib::cairo_toy_font_face_create(
            "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        font =
            std::make_shared<const Face>(make_scaled_font(face, pixel_size), nullptr, pixel_size);
        lib::cairo_font_face_destroy(face);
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
        width = std::max(width, m_face->shape(line).advance);
    }
    return {static_cast<int>(std::ceil(width)), m_face->height * static_cast<int>(lines.size())};
}

void Picture::draw_text(const Font& font, std::string_view text, double x, double y, Rgba colour) {
    if (empty() || text.empty()) {
        return;
    }
    cairo_t* context = text_context(m_surface->surface, font.m_face->scaled, colour);
    // A drawing keeps the text with its glyphs, so that a PDF page can be searched and copied
    // from; pixels need the glyphs alone.
    const bool with_text = canvas() == Canvas::DRAWING;
    double baseline = y + font.m_face->ascent;
    for (const std::string_view text_line : split_lines(text)) {
        Font::Face::Line line = font.m_face->shape(text_line);
        for (cairo_glyph_t& glyph : line.glyphs) {
            glyph.x += x;
            glyph.y += baseline;
        }
        const int num_glyphs = static_cast<int>(line.glyphs.size());
        bool drawn = false;
        if (with_text && !line.clusters.empty()) {
            lib::cairo_show_text_glyphs(context, text_line.data(),
                                        static_cast<int>(text_line.size()), line.glyphs.data(),
                                        num_glyphs, line.clusters.data(),
                                        static_cast<int>(line.clusters.size()), line.cluster_flags);
            drawn = lib::cairo_status(context) == CAIRO_STATUS_SUCCESS;
            if (!drawn) {
                // Cairo refused the text (bytes that are not UTF-8): the glyphs go alone.
                lib::cairo_destroy(context);
                context = text_context(m_surface->surface, font.m_face->scaled, colour);
            }
        }
        if (!drawn) {
            lib::cairo_show_glyphs(context, line.glyphs.data(), num_glyphs);
        }
        baseline += font.m_face->height;
    }
    lib::cairo_destroy(context);
}

}  // namespace tavri::support::raster
