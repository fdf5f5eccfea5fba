#include "parsers/song_parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "lang/lang.h"
#include "model/resources.h"
#include "model/sheet_layout.h"
#include "parsers/notes/factory.h"
#include "parsers/notes/jianpu.h"
#include "parsers/song_text.h"
#include "support/output.h"
#include "support/regex.h"
#include "support/unicode.h"

namespace tavri::parsers {

namespace unicode = support::unicode;
using model::resources::DELIMITERS;
using support::Regex;
using support::RegexFlags;

namespace {

// "#" at most once, blanks, "--" or "__" and any more "-" and "_", blanks, then the text.
[[nodiscard]] const Regex& ruler_regex() {
    static const Regex regex(
        fmt::format("#?\\s*({}|{})[-_]*\\s*(.*)",
                    support::regex_escape(model::resources::MARKDOWN_CODES.rulers[0]),
                    support::regex_escape(model::resources::MARKDOWN_CODES.rulers[1])),
        RegexFlags::DOTALL);
    return regex;
}

// "#" at most once, blanks, one or more layer delimiters, blanks, then the text.
[[nodiscard]] const Regex& layer_regex() {
    static const Regex regex(
        fmt::format("#?\\s*((?:{})+)\\s*(.*)", support::regex_escape(DELIMITERS.layer)),
        RegexFlags::DOTALL);
    return regex;
}

// The metadata delimiter, a label (no colon), colons, then the value.
[[nodiscard]] const Regex& metadata_regex() {
    static const Regex regex(
        fmt::format("{}([^:]+):*(.*)", support::regex_escape(DELIMITERS.metadata)),
        RegexFlags::DOTALL);
    return regex;
}

[[nodiscard]] std::string without_hashes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '#') {
            out.push_back(c);
        }
    }
    return out;
}

[[nodiscard]] std::string fill_placeholder(std::string text, std::string_view name,
                                           std::string_view value) {
    const std::string mark = fmt::format("{{{}}}", name);
    for (std::size_t pos = text.find(mark); pos != std::string::npos;
         pos = text.find(mark, pos + value.size())) {
        text.replace(pos, mark.size(), value);
    }
    return text;
}

[[nodiscard]] bool starts_with_blank(std::string_view text) {
    return !text.empty() && unicode::is_blank(unicode::decode_first(text).code_point);
}

// A "#" cuts a lyric line unless one of these stands just before it.
[[nodiscard]] bool protects_lyric_cut(char c) {
    return c == '"' || c == '\'' || c == ':' || c == '#';
}

}  // namespace

std::vector<std::string> split_song_text(std::string_view text) {
    return song_text::split_all(unicode::trim(text), "\n");
}

SongParser::SongParser(std::optional<std::string> locale, Warnings warnings)
    : m_silent_warnings(warnings == Warnings::SILENT),
      m_icon_delimiter(DELIMITERS.icon),
      m_pause(DELIMITERS.pause),
      m_quaver_delimiter(DELIMITERS.quaver),
      m_lyric_delimiter(DELIMITERS.lyric),
      m_metadata_delimiter(DELIMITERS.metadata),
      m_repeat_indicator(DELIMITERS.repeat),
      m_layer_delimiter(DELIMITERS.layer),
      m_default_key(model::resources::DEFAULT_KEY) {
    if (locale) {
        m_locale = std::move(*locale);
    } else {
        m_locale = lang::guess_locale();
        support::print(fmt::format(
            "\n***ERROR: the song parser was given no locale. Reverting to: {}\n", m_locale));
    }
}

void SongParser::set_instrument_type(model::InstrumentType type) {
    m_instrument_type = type;
    if (m_note_parser) {
        // Keep grids and instruments of one shape.
        m_note_parser->set_shape(model::get_shape(type));
    }
}

std::string SongParser::get_default_key() const {
    if (!m_note_parser) {
        return m_default_key;
    }
    const auto name = m_note_parser->english_note_name(m_default_key, true);
    return name && !name->empty() ? *name : m_default_key;
}

notes::NoteParserArgs SongParser::parser_args() const {
    notes::NoteParserArgs args;
    args.locale = m_locale;
    args.shape = model::get_shape(m_instrument_type);
    return args;
}

void SongParser::set_input_mode(model::InputMode mode) {
    m_note_parser = notes::make_note_parser(mode, parser_args());
    m_input_mode = mode;
    check_delimiters();
}

std::shared_ptr<const notes::NoteParser> SongParser::get_note_parser(
    std::optional<model::InputMode> mode) const {
    if (m_note_parser) {
        return m_note_parser;
    }
    const auto chosen = mode ? mode : m_input_mode;
    if (!chosen) {
        throw SongParserError("Cannot make a note parser: no input_mode is set");
    }
    return notes::make_note_parser(*chosen, parser_args());
}

void SongParser::set_note_parser(std::optional<model::InputMode> mode) {
    const auto chosen = mode ? mode : m_input_mode;
    if (!chosen) {
        throw SongParserError("Cannot set note_parser: no input_mode is set");
    }
    m_note_parser = notes::make_note_parser(*chosen, parser_args());
}

std::vector<model::InputMode> SongParser::get_possible_modes(const std::vector<std::string>& lines,
                                                             SongForm form) const {
    if (m_input_mode) {
        return {*m_input_mode};
    }
    if (lines.empty()) {
        return {};
    }
    return MusicTheory(*this).detect_input_mode(lines, form);
}

std::optional<std::vector<std::string>> SongParser::find_key(const std::vector<std::string>& lines,
                                                             SongForm form) const {
    return MusicTheory(*this).find_key(lines, form);
}

std::optional<std::string> SongParser::english_note_name(std::string_view name,
                                                         bool reverse) const {
    if (!m_note_parser) {
        return std::string();
    }
    return m_note_parser->english_note_name(name, reverse);
}

std::string SongParser::sanitize_line(std::string_view line) const {
    std::string text = (m_input_mode == model::InputMode::TAVRIJSON)
                           ? std::string(line)
                           : song_text::join_bracket_chords(line);
    text = song_text::collapse_blank_runs(text);
    text = song_text::remove_script_tags(unicode::trim(text));
    text = song_text::collapse_blank_runs(text);
    return std::string(song_text::strip_one_blank(text));
}

bool SongParser::is_lyric_line(std::string_view line) const {
    return line.starts_with(m_lyric_delimiter);
}

std::vector<std::string> SongParser::split_line(std::string_view line) const {
    if (!is_lyric_line(line)) {
        return song_text::split_all(line, m_icon_delimiter);
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t pos = line.find(m_lyric_delimiter); pos != std::string_view::npos;
         pos = line.find(m_lyric_delimiter, pos + 1)) {
        if (pos > 0 && protects_lyric_cut(line[pos - 1])) {
            continue;
        }
        pieces.emplace_back(line.substr(start, pos - start));
        start = pos + m_lyric_delimiter.size();
    }
    pieces.emplace_back(line.substr(start));
    return pieces;
}

std::vector<std::string> SongParser::split_icon(std::string_view icon) const {
    return song_text::split_all(icon, m_quaver_delimiter);
}

std::pair<int, std::string_view> SongParser::split_repeat_view(std::string_view chord) const {
    const std::size_t mark = chord.find(m_repeat_indicator);
    if (mark == std::string_view::npos) {
        return {1, chord};
    }
    const std::size_t count_start = mark + m_repeat_indicator.size();
    const std::size_t next_mark = chord.find(m_repeat_indicator, count_start);
    const std::size_t count_end = next_mark == std::string_view::npos ? chord.size() : next_mark;
    if (const auto count =
            song_text::read_whole_number(chord.substr(count_start, count_end - count_start))) {
        return {*count, chord.substr(0, mark)};
    }
    return {1, chord};
}

RepeatSplit SongParser::split_repeat(std::string_view chord) const {
    const auto [repeat, rest] = split_repeat_view(chord);
    return {repeat, std::string(rest)};
}

std::vector<std::string> SongParser::split_chord(std::string_view chord,
                                                 const notes::NoteParser* parser) const {
    if (parser == nullptr) {
        parser = m_note_parser.get();
    }
    if (parser == nullptr) {
        throw SongParserError("Cannot split a chord: no note_parser is set");
    }
    // Each name is replaced by a space and the name alone, so that what the pattern matches
    // around the name (the layer digits of JSON keys) is dropped.
    return song_text::split_blanks(parser->get_note_name_regex().replace_all(chord, " \\1"));
}

void SongParser::print_warning(std::string_view text) const {
    support::print(text);
}

void SongParser::report_note_error(const notes::NoteError& error) {
    if (m_silent_warnings) {
        return;
    }
    if (error.is_lookup()) {
        print_warning(fmt::format("'{}'\n", error.message()));
    } else {
        print_warning(fmt::format("{}\n", error.message()));
    }
    ++m_error_count;
    if (m_error_count > MAX_PRINTED_NOTE_ERRORS) {
        m_silent_warnings = true;
        print_warning(
            fmt::format("Suppressing error logging after {} errors.\n", MAX_PRINTED_NOTE_ERRORS));
    }
}

ParsedChords SongParser::parse_chords(const std::vector<std::string>& chords,
                                      std::string_view song_key, int note_shift) {
    const std::vector<std::string_view> views(chords.begin(), chords.end());
    return parse_chord_views(views, song_key, note_shift);
}

ParsedChords SongParser::parse_chord_views(std::span<const std::string_view> chords,
                                           std::string_view song_key, int note_shift) {
    const int first_frame = chords.size() >= 2 ? 1 : 0;
    if (!m_note_parser) {
        set_note_parser();
    }
    ParsedChords result{
        model::Tavrigrid({m_note_parser->get_num_rows(), m_note_parser->get_num_columns()}), false,
        true, 1};
    std::string decoded;
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const int frame = first_frame + static_cast<int>(i);
        auto [repeat, chord] = split_repeat_view(chords[i]);
        result.repeat = repeat;
        if (m_note_parser->get_has_chords()) {
            decoded = m_note_parser->decode_chord(chord);
            chord = decoded;
        }
        // Each name is replaced by a space and the name alone (see split_chord).
        const std::string spaced = m_note_parser->get_note_name_regex().replace_all(chord, " \\1");
        song_text::for_each_blank_piece(spaced, [&](std::string_view note) {
            if (note == m_pause) {
                result.grid.set_note(model::PAUSE_COORD, frame, false);
                return;
            }
            const auto coord =
                m_note_parser->calculate_coordinate_for_note(note, song_key, note_shift);
            if (!coord) {
                result.is_broken = true;
                result.is_silent = false;
                report_note_error(coord.error());
                return;
            }
            const bool highlighted = coord->row >= 0 && coord->column >= 0;
            result.grid.set_note({coord->row, coord->column}, frame, highlighted);
            if (highlighted) {
                result.is_silent = false;
            }
        });
    }
    return result;
}

model::Line SongParser::parse_line(std::string_view line, std::string_view song_key,
                                   int note_shift) {
    const std::string clean = sanitize_line(line);
    model::Line elements;
    if (clean.empty() || clean.starts_with(m_metadata_delimiter)) {
        return elements;
    }
    if (const auto rule = ruler_regex().match(clean)) {
        auto ruler = std::make_unique<model::Ruler>(rule->str(1));
        ruler->set_text(without_hashes(rule->str(2)));
        elements.push_back(std::move(ruler));
        return elements;
    }
    if (const auto mark = layer_regex().match(clean)) {
        auto layer = std::make_unique<model::Layer>(m_layer_delimiter);
        layer->set_text(without_hashes(mark->str(2)));
        elements.push_back(std::move(layer));
        return elements;
    }
    if (is_lyric_line(clean)) {
        for (const std::string& piece : split_line(clean)) {
            if (!piece.empty()) {
                elements.push_back(std::make_unique<model::Voice>(unicode::trim(piece)));
            }
        }
        return elements;
    }
    std::vector<std::string_view> chords;
    song_text::for_each_piece(clean, m_icon_delimiter, [&](std::string_view icon) {
        chords.clear();
        song_text::for_each_piece(icon, m_quaver_delimiter,
                                  [&](std::string_view chord) { chords.push_back(chord); });
        auto parsed = parse_chord_views(chords, song_key, note_shift);
        auto instrument = model::get_instrument(m_instrument_type);
        instrument->set_repeat(parsed.repeat);
        instrument->set_is_silent(parsed.is_silent);
        instrument->set_is_broken(parsed.is_broken);
        instrument->set_tavrigrid(std::move(parsed.grid));
        elements.push_back(std::move(instrument));
    });
    return elements;
}

ParsedMetadata SongParser::parse_metadata(const std::vector<std::string>& lines,
                                          const model::Song& song) const {
    ParsedMetadata result;
    const auto& meta = song.get_meta();
    for (const std::string& line : lines) {
        const std::string clean = sanitize_line(line);
        if (clean.empty()) {
            continue;
        }
        const auto match = metadata_regex().match(clean);
        if (!match) {
            break;
        }
        const std::size_t rank = result.values.size();
        std::string key =
            rank < meta.size() ? meta[rank].first : fmt::format("meta{}", rank - meta.size());
        result.values.emplace_back(std::move(key), std::string(unicode::trim(match->str(2))));
        result.changed = true;
    }
    return result;
}

model::Song SongParser::parse_song(const std::vector<std::string>& lines, std::string_view song_key,
                                   int octave_shift) {
    if (!m_input_mode) {
        throw SongParserError("Cannot parse the song: no input_mode is set");
    }
    std::vector<std::string> text_lines;
    std::optional<ParsedMetadata> imported_metadata;
    if (is_imported(*m_input_mode)) {
        const SongImporter* importer = find_song_importer(*m_input_mode);
        if (importer == nullptr) {
            throw SongParserError(fmt::format("Cannot parse the song: no reader for input_mode {}",
                                              model::member_name(*m_input_mode)));
        }
        auto imported = (*importer)(lines, {m_locale, m_instrument_type, m_silent_warnings});
        text_lines = std::move(imported.lines);
        imported_metadata = std::move(imported.metadata);
    } else {
        text_lines = lines;
    }

    const int note_shift = notes::NoteParser::BASE_OF_MAJOR_SCALE * octave_shift;
    model::Song song(m_locale, english_note_name(song_key));
    const ParsedMetadata metadata =
        imported_metadata ? *imported_metadata : parse_metadata(text_lines, song);
    if (metadata.changed) {
        for (const auto& [key, value] : metadata.values) {
            song.set_meta_value(key, value);
        }
        song.set_meta_changed(true);
    }
    for (const std::string& line : text_lines) {
        song.add_line(parse_line(line, song_key, note_shift));
    }
    return song;
}

model::Song SongParser::parse_song(std::string_view text, std::string_view song_key,
                                   int octave_shift) {
    return parse_song(split_song_text(text), song_key, octave_shift);
}

void SongParser::check_delimiters() {
    const bool jianpu = m_input_mode == model::InputMode::JIANPU ||
                        dynamic_cast<const notes::Jianpu*>(m_note_parser.get()) != nullptr;
    if (jianpu) {
        if (m_pause != DELIMITERS.jianpu_pause) {
            if (!m_silent_warnings) {
                print_warning(fmt::format(
                    "\n{}\n", fill_placeholder(lang::get_string("warnings/jianpu_pause", m_locale),
                                               "pause", m_pause)));
            }
            m_pause = DELIMITERS.jianpu_pause;
        }
        if (m_quaver_delimiter == DELIMITERS.quaver) {
            if (!m_silent_warnings) {
                std::string text = lang::get_string("warnings/jianpu_quaver_delimiter", m_locale);
                text = fill_placeholder(std::move(text), "jianpu_quaver_delimiter",
                                        DELIMITERS.jianpu_quaver);
                text = fill_placeholder(std::move(text), "quaver_delimiter", DELIMITERS.quaver);
                print_warning(fmt::format("\n{}\n", text));
            }
            m_quaver_delimiter = DELIMITERS.jianpu_quaver;
        }
    }

    struct BlankCheck {
        const std::string& delimiter;
        std::string_view message;
    };
    const std::array<BlankCheck, 5> blank_checks{{
        {m_quaver_delimiter,
         "***ERROR: You cannot use a blank delimiter to separate notes in a quaver"},
        {m_pause, "***ERROR: You cannot use a blank delimiter to indicate a pause"},
        {m_lyric_delimiter, "***ERROR: You cannot use a blank delimiter to indicate lyrics"},
        {m_metadata_delimiter, "***ERROR: You cannot use a blank delimiter to indicate metadata"},
        {m_repeat_indicator, "***ERROR: You cannot use a blank delimiter to indicate repetition"},
    }};
    for (const auto& check : blank_checks) {
        if (starts_with_blank(check.delimiter) || check.delimiter == "\\s") {
            print_warning(fmt::format("\n{}\n", check.message));
        }
    }

    // Delimiters that stand among notes must not be readable as part of a note.
    if (m_note_parser) {
        const auto& not_name = m_note_parser->get_not_note_name_regex();
        const auto& not_octave = m_note_parser->get_not_octave_regex();
        for (const std::string* delimiter :
             {&m_icon_delimiter, &m_pause, &m_quaver_delimiter, &m_repeat_indicator}) {
            if (!not_name.match(*delimiter) || !not_octave.match(*delimiter)) {
                const std::string notation =
                    m_input_mode ? model::get_short_desc(*m_input_mode, m_locale) : std::string();
                print_warning(
                    fmt::format("\n***ERROR: You chose an invalid delimiter for notation {}: {}\n",
                                notation, *delimiter));
            }
        }
    }

    const std::array<const std::string*, 6> all{&m_icon_delimiter,   &m_pause,
                                                &m_quaver_delimiter, &m_lyric_delimiter,
                                                &m_repeat_indicator, &m_metadata_delimiter};
    for (const std::string* delimiter : all) {
        if (std::ranges::count_if(
                all, [&](const std::string* other) { return *other == *delimiter; }) > 1) {
            print_warning("\n***ERROR: You used the same delimiter for different purposes.\n");
        }
    }
}

}  // namespace tavri::parsers
