/*
 * Writes a song as one block of text: its metadata, some notes on pitch for the chromatic modes,
 * then one line of text per song line. write_buffers first refuses modes outside TEXT_MODES, then
 * makes one NoteParsers and one AsciiInstrumentRenderer for the whole song. The header names its
 * first degree with the parser of the harp shape, while render_line asks for a parser per element,
 * so instruments of different shapes can share a line. The song's music key goes to the parsers as
 * it stands; the header first checks that it reads as an English name.
 */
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
#include "notation/pitch_notation.h"
#include "render/song_renderer_error.h"
#include "render/text/ascii_instrument_renderer.h"

namespace tavri::render::text {
namespace {

using model::RenderMode;
using model::constants::DELIMITERS;

constexpr std::array TEXT_MODES{RenderMode::TAVRIASCII, RenderMode::ENGLISHASCII,
                                RenderMode::JIANPUASCII, RenderMode::DOREMIASCII};

// The song's key as an English name ("G", "Eb"), absent when it is none.
std::optional<std::string> english_key(const model::Song& song) {
    const notation::PitchNotation english(notation::PitchNotationKind::ENGLISH);
    // The position itself is not used, just whether there is one: a name that does not convert
    // never reaches sanitize_note_name.
    if (!english.convert_note_name_into_chromatic_position(song.get_music_key())) {
        return std::nullopt;
    }
    return english.sanitize_note_name(song.get_music_key());
}

// Modes that are not chromatic get the song's own metadata and nothing else. The others add a
// blank line and the notes on key and octave, each marked with the metadata delimiter.
std::string render_header(const model::Song& song, RenderMode render_mode,
                          const notation::NoteParser& harp_parser) {
    std::string header;
    for (const auto& [key, entry] : song.get_meta()) {
        header += fmt::format("{}{}{}\n", DELIMITERS.metadata, entry.label, entry.value);
    }
    if (!model::get_is_chromatic(render_mode)) {
        return header;
    }
    header += '\n';
    // `key` stays in scope in the branches below, so the tonic line reads it only once it is known
    // to hold a name.
    if (const auto key = english_key(song); !key) {
        header += fmt::format(
            "{}CAUTION: Conversion to a text file with a song key different from C (do, 1) is "
            "not supported yet. We assumed it was C.\n",
            DELIMITERS.metadata);
    } else if (render_mode != RenderMode::ENGLISHASCII) {
        // Numbers and syllables name degrees of the key: say which pitch the first one is
        // ("1=G"). English names the pitches themselves.
        header +=
            fmt::format("{}{}={}\n", DELIMITERS.metadata,
                        harp_parser.get_chromatic_scale().preferred_name(0).value_or(""), *key);
    }
    // This must be the constant that NoteParsers passes as start_octave, or the text would
    // announce another octave than the one its notes are written in.
    header += fmt::format("{}We assumed the first octave of the instrument was: {}\n",
                          DELIMITERS.metadata, model::constants::RENDERING_START_OCTAVE);
    return header;
}

// The mode's note parsers, one per instrument shape, made on first use. A key is named on
// its own instrument's grid: a drum key then gets the pitch it plays (index row × 4 + column),
// and reading the text back as a drum song gives the same keys.
class NoteParsers {
public:
    // Pitch names are written in `music_key` (the song's, an English name).
    NoteParsers(RenderMode render_mode, std::string locale, std::string music_key)
        : m_render_mode(render_mode),
          m_locale(std::move(locale)),
          m_music_key(std::move(music_key)) {}

    // An element that is not a Harp has no shape to ask for and gets the parser of HARP_SHAPE, so
    // render_line can pass a parser for whatever it meets.
    const notation::NoteParser& for_element(const model::LineElement& element) {
        const auto* instrument = dynamic_cast<const model::Harp*>(&element);
        return for_shape(instrument != nullptr ? instrument->get_shape() : model::HARP_SHAPE);
    }

    const notation::NoteParser& for_shape(model::Shape shape) {
        auto found = std::ranges::find(m_parsers, shape, &Entry::first);
        if (found == m_parsers.end()) {
            m_parsers.emplace_back(
                shape, notation::make_note_parser(
                           m_render_mode, {.locale = m_locale,
                                           .start_octave = model::constants::RENDERING_START_OCTAVE,
                                           .shape = shape,
                                           .written_key = m_music_key}));
            // `found` was the end of the vector, and emplace_back may have moved the storage, so
            // it is set again to the entry just added.
            found = std::prev(m_parsers.end());
        }
        return *found->second;
    }

private:
    using Entry = std::pair<model::Shape, std::unique_ptr<notation::NoteParser>>;
    RenderMode m_render_mode;
    std::string m_locale;
    std::string m_music_key;
    // Searched from the front, one entry per shape met so far. The parsers sit behind unique_ptr,
    // so a reference handed out earlier stays valid when the vector grows.
    std::vector<Entry> m_parsers;
};

std::string render_line(const model::Line& line, AsciiInstrumentRenderer& renderer,
                        NoteParsers& note_parsers) {
    std::string text;
    for (const auto& element : line) {
        text += renderer.render(*element, note_parsers.for_element(*element));
        // A count of 3 writes the repeat delimiter and "3" straight after the element; a count of
        // 1 writes nothing.
        if (element->get_repeat() > 1) {
            text += fmt::format("{}{}", DELIMITERS.repeat, element->get_repeat());
        }
        text += DELIMITERS.icon;
    }
    // Drops the spaces at the end of the line. For "AB  " the last other character is at 1, so the
    // text is cut from 2; a line that is empty or all spaces finds none and is cut from 0.
    const auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace

AsciiSongRenderer::AsciiSongRenderer(std::optional<std::string> locale,
                                     support::MessageSink messages)
    : SongRenderer(std::move(locale), std::move(messages)) {}

std::optional<RenderBuffers> AsciiSongRenderer::write_buffers(const model::Song& song,
                                                              RenderMode render_mode) {
    // Checked before a parser is made, so make_note_parser is asked for these four modes alone.
    if (std::ranges::find(TEXT_MODES, render_mode) == TEXT_MODES.end()) {
        throw SongRendererError(
            fmt::format("{} is not a text render mode", model::member_name(render_mode)));
    }
    NoteParsers note_parsers(render_mode, get_locale(), song.get_music_key());
    AsciiInstrumentRenderer renderer(get_locale(), get_messages());

    std::string text = render_header(song, render_mode, note_parsers.for_shape(model::HARP_SHAPE));
    for (const auto& line : song.get_lines()) {
        // The break goes before each song line, so the text does not end with one of its own. As a
        // header with content already ends in a line break, this also leaves a blank line between
        // it and the first song line.
        text += '\n';
        text += render_line(line, renderer, note_parsers);
    }
    RenderBuffers buffers;
    buffers.emplace_back(TextBuffer{std::move(text)});
    return buffers;
}

}  // namespace tavri::render::text
