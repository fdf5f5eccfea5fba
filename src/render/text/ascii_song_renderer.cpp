#include "render/text/ascii_song_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "model/constants.h"
#include "model/instruments.h"
#include "model/tavrigrid.h"
#include "notation/factory.h"
#include "render/song_renderer_error.h"
#include "render/text/ascii_instrument_renderer.h"

namespace tavri::render::text {
namespace {

using model::RenderMode;
using model::constants::DELIMITERS;

constexpr std::array TEXT_MODES{RenderMode::TAVRIASCII, RenderMode::ENGLISHASCII,
                                RenderMode::JIANPUASCII, RenderMode::DOREMIASCII};

std::string render_header(const model::Song& song, RenderMode render_mode) {
    std::string header;
    for (const auto& [key, entry] : song.get_meta()) {
        header += fmt::format("{}{}{}\n", DELIMITERS.metadata, entry.label, entry.value);
    }
    if (model::get_is_chromatic(render_mode)) {
        header += fmt::format(
            "\n{0}CAUTION: Conversion to a text file with a song key different from C (do, 1) is "
            "not supported "
            "yet. We assumed it was C.\n"
            "{0}We assumed the first octave of the instrument was: {1}\n",
            DELIMITERS.metadata, model::constants::RENDERING_START_OCTAVE);
    }
    return header;
}

// The mode's note parsers, one per instrument shape, made on first use. A key is named on
// its own instrument's grid: a drum key then gets the pitch it plays (index row × 4 + column),
// and reading the text back as a drum song gives the same keys.
class NoteParsers {
public:
    NoteParsers(RenderMode render_mode, std::string locale)
        : m_render_mode(render_mode), m_locale(std::move(locale)) {}

    const notation::NoteParser& for_element(const model::LineElement& element) {
        const auto* instrument = dynamic_cast<const model::Harp*>(&element);
        const model::Shape shape =
            instrument != nullptr ? instrument->get_shape() : model::HARP_SHAPE;
        auto found = std::ranges::find(m_parsers, shape, &Entry::first);
        if (found == m_parsers.end()) {
            m_parsers.emplace_back(
                shape, notation::make_note_parser(
                           m_render_mode, {.locale = m_locale,
                                           .start_octave = model::constants::RENDERING_START_OCTAVE,
                                           .shape = shape}));
            found = std::prev(m_parsers.end());
        }
        return *found->second;
    }

private:
    using Entry = std::pair<model::Shape, std::unique_ptr<notation::NoteParser>>;
    RenderMode m_render_mode;
    std::string m_locale;
    std::vector<Entry> m_parsers;
};

std::string render_line(const model::Line& line, AsciiInstrumentRenderer& renderer,
                        NoteParsers& note_parsers, int& index) {
    std::string text;
    for (const auto& element : line) {
        element->set_index(index++);
        text += renderer.render(*element, note_parsers.for_element(*element));
        if (element->get_repeat() > 1) {
            text += fmt::format("{}{}", DELIMITERS.repeat, element->get_repeat());
        }
        text += DELIMITERS.icon;
    }
    const auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace

AsciiSongRenderer::AsciiSongRenderer(std::optional<std::string> locale,
                                     support::MessageSink messages)
    : SongRenderer(std::move(locale), std::move(messages)) {}

std::optional<RenderBuffers> AsciiSongRenderer::write_buffers(model::Song& song,
                                                              RenderMode render_mode) {
    if (std::ranges::find(TEXT_MODES, render_mode) == TEXT_MODES.end()) {
        throw SongRendererError(
            fmt::format("{} is not a text render mode", model::member_name(render_mode)));
    }
    NoteParsers note_parsers(render_mode, get_locale());
    AsciiInstrumentRenderer renderer(get_locale(), get_messages());

    std::string text = render_header(song, render_mode);
    int index = 0;
    for (const auto& line : song.get_lines()) {
        text += '\n';
        text += render_line(line, renderer, note_parsers, index);
    }
    RenderBuffers buffers;
    buffers.emplace_back(TextBuffer{std::move(text)});
    return buffers;
}

}  // namespace tavri::render::text
