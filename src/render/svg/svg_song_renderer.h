#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/constants.h"
#include "model/modes.h"
#include "model/song.h"
#include "model/theme_assets.h"
#include "render/page_layout.h"
#include "render/render_buffer.h"
#include "render/song_renderer.h"
#include "render/svg/svg_instrument_renderer.h"
#include "support/output.h"

// SVG sheets: the song laid out on pages 750 units high and as wide as the aspect ratio
// asks, each page one SVG document that copies the theme template's symbols and refers to
// them for every key. A song too long for one page continues on further pages, up to
// MAX_NUM_FILES.
namespace tavri::render::svg {

class SvgSongRenderer : public SongRenderer {
public:
    static constexpr double DEFAULT_ASPECT_RATIO = 16.0 / 9.0;
    static constexpr double VIEW_HEIGHT = 750.0;
    // Left and right (equal), top and bottom.
    static constexpr std::pair<double, double> MARGINS{13.0, 7.5};
    static constexpr double PT2PX = 4.0 / 3.0;

    // Takes the theme's style sheet and template for the gamepad's platform ("mobile" without
    // one) from `assets`. An absent locale is guessed, with a warning. Warnings go to `messages`.
    SvgSongRenderer(const model::theme::ThemeAssets& assets, std::optional<std::string> locale,
                    double aspect_ratio = DEFAULT_ASPECT_RATIO,
                    std::optional<model::GamepadLayout> gamepad = std::nullopt,
                    std::string theme = "light", support::MessageSink messages = support::print);

    // The song's pages, laid out once for all of them (render/page_layout.h). Stops when the
    // list holds the most pages allowed (set_max_pages): the last page then ends between two
    // lines and says at its foot how many lines are not drawn, and a warning names the song and
    // the lines drawn. Elements are numbered from 0 on each page (their ids).
    [[nodiscard]] std::optional<RenderBuffers> write_buffers(
        const model::Song& song, model::CSSMode css_mode = model::CSSMode::EMBED);

    // Where write_buffers puts everything of the song.
    [[nodiscard]] layout::Layout lay_out(const model::Song& song);

    // Most pages write_buffers makes (MAX_NUM_FILES unless set); 0 for no limit.
    void set_max_pages(std::size_t max_pages) { m_max_pages = max_pages; }

    // The XML declaration, the root element, the template's definitions, the style sheet as
    // the CSS mode asks, and the document title "<title>-<page from 0>".
    void write_headers(std::string& buffer, std::size_t filenum, const model::Song& song,
                       model::CSSMode css_mode) const;
    // The platform template's text between its first `defs` opening tag and its last
    // "</defs>"; empty when it has none.
    [[nodiscard]] std::string load_svg_template() const;
    void set_harp_aspect_ratio(double ratio, double relative);
    void set_gamepad_rescale();
    void set_gamepad_spacings(SizeKind kind, double rescale);
    // Harp spacings on the touch grid, gamepad spacings with a gamepad: (horizontal, vertical).
    [[nodiscard]] std::pair<double, double> get_instr_spacings() const;
    [[nodiscard]] double get_voice_height() const { return m_text_height; }

    [[nodiscard]] const std::string& get_platform() const { return m_platform; }
    [[nodiscard]] double get_view_width() const { return m_view_width; }
    [[nodiscard]] double get_line_width() const { return m_line_width; }
    [[nodiscard]] int get_max_harps_line() const { return m_max_harps_line; }
    [[nodiscard]] int get_max_gp_notes_line() const { return m_max_gp_notes_line; }
    [[nodiscard]] double get_harp_aspect_ratio() const { return m_harp_aspect_ratio; }
    [[nodiscard]] std::pair<double, double> get_harp_size() const { return m_harp_size; }
    [[nodiscard]] std::pair<double, double> get_harp_spacings() const { return m_harp_spacings; }
    [[nodiscard]] std::pair<double, double> get_nontonal_spacings() const {
        return m_nontonal_spacings;
    }
    [[nodiscard]] double get_gamepad_rescale() const { return m_gamepad_rescale; }
    [[nodiscard]] std::pair<double, double> get_gamepad_spacings() const {
        return m_gamepad_spacings;
    }

private:
    friend class SvgPageWriter;
    friend class SvgMeasure;

    [[nodiscard]] double write_song_header(std::string& buffer, std::size_t filenum,
                                           const model::Song& song) const;

    std::string m_theme;
    std::optional<model::GamepadLayout> m_gamepad;
    std::string m_platform;
    double m_aspect_ratio;
    int m_max_harps_line;
    int m_max_gp_notes_line;
    double m_view_width;
    double m_min_dim;
    double m_line_width;
    double m_text_height;
    double m_rule_height;
    double m_layer_height;
    double m_harp_width;
    double m_harp_rel_aspect_ratio;
    double m_harp_aspect_ratio = 0;
    std::pair<double, double> m_harp_size;
    std::pair<double, double> m_harp_spacings;
    std::pair<double, double> m_nontonal_spacings;
    double m_gamepad_rescale = 1;
    std::pair<double, double> m_gamepad_spacings;
    const model::theme::ThemeFiles* m_files = nullptr;
    std::string m_svg_defs;
    std::string m_css;
    std::size_t m_max_pages = static_cast<std::size_t>(model::constants::MAX_NUM_FILES);
};

}  // namespace tavri::render::svg
