#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/constants.h"
#include "model/modes.h"
#include "model/song.h"
#include "model/theme_assets.h"
#include "render/page_layout.h"
#include "render/png/png_instrument_renderer.h"
#include "render/render_buffer.h"
#include "render/song_renderer.h"
#include "support/output.h"
#include "support/raster/font.h"

// PNG sheets: the song laid out on pages 1500 pixels high and as wide as the aspect ratio
// asks, drawn from the theme's pictures, each page written as one PNG file. A song too long for
// one page continues on further pages, up to MAX_NUM_FILES.
namespace tavri::render::png {

using IntPair = std::pair<int, int>;

class PngSongRenderer : public SongRenderer {
public:
    static constexpr double DEFAULT_ASPECT_RATIO = 16.0 / 9.0;
    static constexpr int SHEET_HEIGHT = 1500;
    static constexpr IntPair SHEET_MARGINS{13, 7};

    // Draws from the theme's assets for the gamepad's platform ("mobile" without one); the
    // assets must outlive the renderer. An absent locale is guessed, with a warning. Warnings
    // and missing pictures go to `messages`.
    PngSongRenderer(const model::theme::ThemeAssets& assets, std::optional<std::string> locale,
                    double aspect_ratio = DEFAULT_ASPECT_RATIO,
                    std::optional<model::GamepadLayout> gamepad = std::nullopt,
                    std::string theme = "light", support::MessageSink messages = support::print);

    // The song's pages, laid out once for all of them (render/page_layout.h). Stops when the
    // list holds the most pages allowed (set_max_pages): the last page then ends between two
    // lines and says at its foot how many lines are not drawn, and a warning names the song
    // and the lines drawn. Pages are encoded on a second thread while later pages are drawn, unless
    // set_encoding_threads(1) was called; the bytes are the same.
    [[nodiscard]] std::optional<RenderBuffers> write_buffers(const model::Song& song);
    // Where write_buffers puts everything of the song.
    [[nodiscard]] layout::Layout lay_out(const model::Song& song);

    // Most pages write_buffers makes (MAX_NUM_FILES unless set); 0 for no limit.
    void set_max_pages(std::size_t max_pages) { m_max_pages = max_pages; }
    // 1: lay out and encode on this thread; 2 (the default): encode on a second one.
    void set_encoding_threads(int threads) { m_encoding_threads = threads; }

    // The page's header at (x, y): the title and metadata on the first page, the title and page
    // number on later ones. Returns the new (x, y).
    IntPair write_header(Picture& page, std::size_t filenum, const model::Song& song, int x,
                         int y) const;

    // Sizes, in pixels; a pair "at r" is each member times r to the nearest integer.
    void switch_harp(const std::string& harp_type);
    // Fits n harps to the line (n 0 leaves it); returns the harp rescale.
    double set_harp_rescale(std::size_t n);
    // Fits n gamepad notes to the line (absent or 0 leaves it); returns the gamepad rescale.
    double set_gamepad_rescale(std::optional<int> n);
    [[nodiscard]] double get_instr_rescale() const;
    [[nodiscard]] IntPair get_harp_size(double r = 1) const;
    [[nodiscard]] IntPair get_harp_spacings(double r = 1) const;
    [[nodiscard]] int get_voice_height(double r = 1) const;
    void set_gamepad_spacings();
    [[nodiscard]] IntPair get_gamepad_spacings(double r = 1) const;
    [[nodiscard]] IntPair get_instr_spacings(double r = 1) const;
    void set_nontonal_spacings();
    [[nodiscard]] IntPair get_nontonal_spacings(double r = 1) const;
    [[nodiscard]] static int get_text_height(const Font& font, double r = 1);

    // Most lines of one header text (the title, each metadata line); more end in "…".
    static constexpr std::size_t MAX_HEADER_LINES = 3;
    // The number in the dimmed font, shrunk to fit `fit_size` when given, then scaled by r.
    [[nodiscard]] PicturePtr get_num_png(int number, std::optional<SizeD> fit_size, double r) const;

    [[nodiscard]] const std::string& get_platform() const { return m_platform; }
    [[nodiscard]] IntPair get_sheet_size() const { return m_sheet_size; }
    [[nodiscard]] int get_line_width() const { return m_line_width; }
    [[nodiscard]] int get_max_harps_line() const { return m_max_harps_line; }
    [[nodiscard]] int get_max_gp_notes_line() const { return m_max_gp_notes_line; }
    [[nodiscard]] double get_harp_rescale() const { return m_harp_rescale; }
    [[nodiscard]] double get_gamepad_rescale() const { return m_gamepad_rescale; }
    [[nodiscard]] const std::optional<model::GamepadLayout>& get_gamepad() const {
        return m_gamepad;
    }
    [[nodiscard]] const PngColours& get_colours() const { return m_colours; }
    // The theme files drawn from, and their PNG settings.
    [[nodiscard]] const model::theme::ThemeFiles& theme_files() const { return *m_files; }
    [[nodiscard]] const model::theme::PngSettings& png_settings() const {
        return m_files->png_settings();
    }

protected:
    // Pages are drawn as pixels (PNG files, the default) or as drawings (PDF pages).
    void set_canvas(support::raster::Canvas canvas) { m_canvas = canvas; }
    // Where drawing stopped: `cut` when the song went on beyond the pages drawn, which then
    // hold its first `lines_drawn` lines whole.
    struct PagesDrawn {
        bool cut = false;
        std::size_t lines_drawn = 0;
    };
    // Lays the song out and draws its pages, handing each to `take` in order, until the song
    // ends or `max_pages` (0: no limit) were drawn. When the song goes on beyond the last page,
    // that page ends between two lines and tells at its foot how many are not drawn.
    PagesDrawn draw_pages(const model::Song& song, std::size_t max_pages,
                          const std::function<void(Picture)>& take);

private:
    friend class PngPageWriter;

    std::string m_theme;
    std::optional<model::GamepadLayout> m_gamepad;
    std::string m_platform;
    const model::theme::ThemeFiles* m_files;
    double m_aspect_ratio;
    IntPair m_sheet_size;
    int m_line_width;
    int m_max_harps_line;
    int m_max_gp_notes_line;
    PngColours m_colours;
    Font m_h1_font;
    Font m_h2_font;
    Font m_text_font;
    Font m_dimmed_font;
    Font m_meta_font;  // the metadata lines of the header: the text size, regular weight
    IntPair m_harp_size{0, 0};
    IntPair m_harp_spacings{0, 0};
    int m_voice_height = 0;
    double m_harp_rescale = 1;
    std::optional<Size> m_gp_note_size;
    IntPair m_gamepad_spacings{0, 0};
    double m_gamepad_rescale = 1;
    std::pair<double, double> m_nontonal_spacings{0, 0};
    int m_encoding_threads = 2;
    std::size_t m_max_pages = static_cast<std::size_t>(model::constants::MAX_NUM_FILES);
    support::raster::Canvas m_canvas = support::raster::Canvas::PIXELS;
};

}  // namespace tavri::render::png
