/*
 * Renders a song to the requested output format by looking up a function in a constant table. Each
 * format has a small adapter with one shared signature, which builds a renderer for a single call
 * from the song's locale and the settings it needs, and returns that renderer's buffers. The table
 * has one slot per RenderMode in declaration order, and the position alone decides which adapter
 * runs, so the order is checked at compile time. Absent settings get their defaults in the three
 * getters at the end, which the adapters share. A PDF can also be made without the table, as one
 * buffer.
 */
#include "render/render_song.h"

#include <array>

#include "model/constants.h"
#include "model/theme_assets.h"
#include "render/html/html_song_renderer.h"
#include "render/json/tavrijson_song_renderer.h"
#include "render/midi/midi_song_renderer.h"
#include "render/png/pdf_song_renderer.h"
#include "render/png/png_song_renderer.h"
#include "render/svg/svg_song_renderer.h"
#include "render/text/ascii_song_renderer.h"

namespace tavri::render {
namespace {

using model::RenderMode;
using RenderFunction = std::optional<RenderBuffers> (*)(const model::Song&, RenderMode,
                                                        const RenderSettings&,
                                                        const model::theme::ThemeAssets&,
                                                        const support::MessageSink&);

// The mode has no name here because this adapter serves one format; it stays in the signature so
// that the function fits the table. The CSS mode goes to write_buffers, not to the constructor.
std::optional<RenderBuffers> render_html(const model::Song& song, RenderMode,
                                         const RenderSettings& settings,
                                         const model::theme::ThemeAssets& assets,
                                         const support::MessageSink& messages) {
    return html::HtmlSongRenderer(assets, song.get_locale(), settings.gamepad, get_theme(settings),
                                  messages)
        .write_buffers(song, settings.css_mode);
}

// Fills four slots of the table, so it has to pass the mode on for the renderer to know which
// notation to write. Settings and theme assets play no part in text output.
std::optional<RenderBuffers> render_text(const model::Song& song, RenderMode render_mode,
                                         const RenderSettings&, const model::theme::ThemeAssets&,
                                         const support::MessageSink& messages) {
    return text::AsciiSongRenderer(song.get_locale(), messages).write_buffers(song, render_mode);
}

// Needs a tempo but no theme, so the assets are left unnamed.
std::optional<RenderBuffers> render_midi(const model::Song& song, RenderMode,
                                         const RenderSettings& settings,
                                         const model::theme::ThemeAssets&,
                                         const support::MessageSink& messages) {
    return midi::MidiSongRenderer(song.get_locale(), get_tempo(settings), messages)
        .write_buffers(song);
}

std::optional<RenderBuffers> render_json(const model::Song& song, RenderMode,
                                         const RenderSettings& settings,
                                         const model::theme::ThemeAssets&,
                                         const support::MessageSink& messages) {
    return json::TavrijsonSongRenderer(song.get_locale(), get_tempo(settings), messages)
        .write_buffers(song);
}

std::optional<RenderBuffers> render_svg(const model::Song& song, RenderMode,
                                        const RenderSettings& settings,
                                        const model::theme::ThemeAssets& assets,
                                        const support::MessageSink& messages) {
    svg::SvgSongRenderer renderer(assets, song.get_locale(), get_aspect_ratio_number(settings),
                                  settings.gamepad, get_theme(settings), messages);
    // Both setters have to come before write_buffers, which does all the work in one call. A
    // max_pages of 0 removes the limit.
    renderer.set_max_pages(settings.max_pages);
    renderer.set_song_name(settings.song_name);
    return renderer.write_buffers(song, settings.css_mode);
}

std::optional<RenderBuffers> render_png(const model::Song& song, RenderMode,
                                        const RenderSettings& settings,
                                        const model::theme::ThemeAssets& assets,
                                        const support::MessageSink& messages) {
    png::PngSongRenderer renderer(assets, song.get_locale(), get_aspect_ratio_number(settings),
                                  settings.gamepad, get_theme(settings), messages);
    // As for SVG, the page limit and the name used in messages are set before the pages are drawn.
    // The number of encoding threads stays at the renderer's default.
    renderer.set_max_pages(settings.max_pages);
    renderer.set_song_name(settings.song_name);
    return renderer.write_buffers(song);
}

std::optional<RenderBuffers> render_pdf(const model::Song& song, RenderMode,
                                        const RenderSettings& settings,
                                        const model::theme::ThemeAssets& assets,
                                        const support::MessageSink& messages) {
    // A booklet is one file whatever its number of pages, so it is wrapped in a list of one buffer
    // to match the other formats.
    return RenderBuffers{render_pdf_booklet(song, settings, assets, messages)};
}

// The lookup uses only the position of a slot; mode is there for the compile-time check and for
// listing the formats.
struct RendererSlot {
    RenderMode mode;
    RenderFunction render;  // nullptr: no renderer for this format yet
};

// One slot per RenderMode, in declaration order. A new format fills its slot with a function
// that builds its song renderer from the song's locale and the settings it needs (for
// example get_aspect_ratio_number, get_theme, the gamepad and the CSS mode for SVG pages).
constexpr std::array<RendererSlot, model::RENDER_MODE_TABLE.size()> RENDERERS{{
    {RenderMode::HTML, &render_html},
    {RenderMode::SVG, &render_svg},
    {RenderMode::PNG, &render_png},
    {RenderMode::MIDI, &render_midi},
    {RenderMode::TAVRIJSON, &render_json},
    {RenderMode::TAVRIASCII, &render_text},
    {RenderMode::ENGLISHASCII, &render_text},
    {RenderMode::JIANPUASCII, &render_text},
    {RenderMode::DOREMIASCII, &render_text},
    {RenderMode::PDF, &render_pdf},
}};

// find_renderer never compares modes, so two swapped slots, say SVG and PNG, would quietly produce
// the wrong format. Comparing each slot with the entry of RENDER_MODE_TABLE at the same index
// rules that out.
constexpr bool slots_follow_declaration_order() {
    for (std::size_t i = 0; i < RENDERERS.size(); ++i) {
        if (RENDERERS[i].mode != model::RENDER_MODE_TABLE[i].member) {
            return false;
        }
    }
    return true;
}
// The array takes its size from RENDER_MODE_TABLE, so one slot too many does not compile, and a
// slot left out is zero-initialised and has its mode compared like the rest.
static_assert(slots_follow_declaration_order());

RenderFunction find_renderer(RenderMode render_mode) {
    const int index = model::member_index(render_mode);
    // The sign is tested before the cast to an unsigned type. An index outside the table gives
    // nullptr, the same answer as an empty slot, so callers need only one test.
    if (index < 0 || static_cast<std::size_t>(index) >= RENDERERS.size()) {
        return nullptr;
    }
    return RENDERERS[static_cast<std::size_t>(index)].render;
}

}  // namespace

bool has_renderer(RenderMode render_mode) {
    return find_renderer(render_mode) != nullptr;
}

// Lists the formats in declaration order, leaving out slots without a function.
std::vector<RenderMode> get_rendered_modes() {
    std::vector<RenderMode> modes;
    for (const auto& slot : RENDERERS) {
        if (slot.render != nullptr) {
            modes.push_back(slot.mode);
        }
    }
    return modes;
}

std::optional<RenderBuffers> render_song(const model::Song& song, RenderMode render_mode,
                                         const RenderSettings& settings,
                                         const model::theme::ThemeAssets& assets,
                                         const support::MessageSink& messages) {
    const RenderFunction render = find_renderer(render_mode);
    // An empty result here means that the format has no renderer. An adapter may also return one
    // itself, so a caller who has to tell the two apart asks has_renderer first.
    if (render == nullptr) {
        return std::nullopt;
    }
    return render(song, render_mode, settings, assets, messages);
}

RenderBuffer render_pdf_booklet(const model::Song& song, const RenderSettings& settings,
                                const model::theme::ThemeAssets& assets,
                                const support::MessageSink& messages) {
    // The renderer lives only for this call and the booklet is returned by value, so nothing in
    // the result depends on it.
    png::PdfSongRenderer renderer(assets, song.get_locale(), get_aspect_ratio_number(settings),
                                  settings.gamepad, get_theme(settings), messages);
    return renderer.write_booklet(song);
}

// Turns the named ratio into width over height; without a setting the page is widescreen, 16/9.
double get_aspect_ratio_number(const RenderSettings& settings) {
    return model::get_ratio(settings.aspect_ratio.value_or(model::AspectRatio::WIDESCREEN));
}

std::string get_theme(const RenderSettings& settings) {
    return settings.theme.value_or(std::string(model::theme::get_default_theme()));
}

// Shared by the MIDI and JSON adapters, so both fall back to the same tempo.
double get_tempo(const RenderSettings& settings) {
    return settings.tempo.value_or(model::constants::DEFAULT_BPM);
}

}  // namespace tavri::render
