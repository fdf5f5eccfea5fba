#include "parsers/song_parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "lang/lang.h"
#include "model/constants.h"
#include "model/sheet_layout.h"
#include "notation/factory.h"
#include "parsers/song_text.h"
#include "support/output.h"
#include "support/regex.h"
#include "support/unicode.h"

namespace tavri::parsers {

namespace unicode = support::unicode;
using model::constants::DELIMITERS;
using support::Regex;
using support::RegexFlags;

namespace {

// "#" at most once, blanks, "--" or "__" and any more "-" and "_", blanks, then the text.
[[nodiscard]] const Regex& ruler_regex() {
    static const Regex regex(
        fmt::format("#?\\s*({}|{})[-_]*\\s*(.*)",
                    support::regex_escape(model::constants::MARKDOWN_CODES.rulers[0]),
                    support::regex_escape(model::constants::MARKDOWN_CODES.rulers[1])),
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

// "2,133" with "," as separator: groups of three digits from the right.
[[nodiscard]] std::string group_thousands(std::size_t number, std::string_view separator) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += separator;
        }
        text += digits[i];
    }
    return text;
}

[[nodiscard]] bool starts_with_blank(std::string_view text) {
    return !text.empty() && unicode::is_blank(unicode::decode_first(text).code_point);
}

// Whether a sanitised line holds notes: not blank, metadata, a rule, a layer mark or lyrics.
[[nodiscard]] bool is_note_line(const SongSplitter& text, std::string_view clean) {
    return !clean.empty() && !clean.starts_with(text.metadata_delimiter) &&
           !ruler_regex().match(clean) && !layer_regex().match(clean) && !text.is_lyric_line(clean);
}

}  // namespace

MusicTheory notation_detection(std::string locale, model::InstrumentType instrument) {
    return MusicTheory(SongSplitter{},
                       notation::NoteParserArgs{.locale = std::move(locale),
                                                .shape = model::get_shape(instrument)},
                       nullptr, default_song_readers());
}

NotationGuess guess_notation(const SongInput& input, const MusicTheory& detection) {
    if (input.empty()) {
        return {};
    }
    return detection.guess_input_mode(input);
}

bool has_note_lines(const SongInput& input, const SongSplitter& text) {
    return std::ranges::any_of(input.lines(), [&text](const std::string& line) {
        return is_note_line(text, text.sanitize_line(line));
    });
}

SongParser::SongParser(model::InputMode mode, std::optional<std::string> locale, Warnings warnings,
                       support::MessageSink messages)
    : m_messages(std::move(messages)),
      m_silent_warnings(warnings == Warnings::SILENT),
      m_input_mode(mode),
      m_default_key(model::constants::DEFAULT_KEY) {
    m_locale = lang::given_or_guessed_locale(std::move(locale), m_messages);
    m_note_parser = notation::make_note_parser(mode, parser_args());
    m_readings = {};
    m_text.keeps_brackets = mode == model::InputMode::TAVRIJSON;
    check_delimiters();
}

void SongParser::set_instrument_type(model::InstrumentType type) {
    m_instrument_type = type;
    // Keep grids and instruments of one shape.
    m_note_parser->set_shape(model::get_shape(type));
    m_readings = {};
}

std::string SongParser::get_default_key() const {
    const auto name = m_note_parser->english_note_name(m_default_key, true);
    return name && !name->empty() ? *name : m_default_key;
}

notation::NoteParserArgs SongParser::parser_args() const {
    notation::NoteParserArgs args;
    args.locale = m_locale;
    args.shape = model::get_shape(m_instrument_type);
    return args;
}

std::optional<std::vector<std::string>> SongParser::find_key(const SongInput& input) const {
    return music_theory().find_key(input);
}

MusicTheory SongParser::music_theory() const {
    return music_theory(default_song_readers());
}

MusicTheory SongParser::music_theory(ForeignSongReaders readers) const {
    return MusicTheory(m_text, parser_args(), m_note_parser, std::move(readers));
}

std::optional<std::string> SongParser::english_note_name(std::string_view name,
                                                         bool reverse) const {
    return m_note_parser->english_note_name(name, reverse);
}

std::string SongParser::sanitize_line(std::string_view line) const {
    return m_text.sanitize_line(line);
}

std::vector<std::string> SongParser::split_line(std::string_view line) const {
    return m_text.split_line(line);
}

std::vector<std::string> SongParser::split_icon(std::string_view icon) const {
    return m_text.split_icon(icon);
}

RepeatSplit SongParser::split_repeat(std::string_view chord) const {
    return m_text.split_repeat(chord);
}

std::vector<std::string> SongParser::split_chord(std::string_view chord,
                                                 const notation::NoteParser* parser) const {
    if (parser == nullptr) {
        parser = m_note_parser.get();
    }
    return m_text.split_chord(chord, *parser);
}

namespace {

// The text of the reason a note cannot be read, for the player.
[[nodiscard]] std::string_view note_error_key(notation::NoteErrorReason reason) {
    using notation::NoteErrorReason;
    switch (reason) {
        case NoteErrorReason::BAD_FORMAT:
        case NoteErrorReason::PARSING_BAD_FORMAT:
            return "warnings/note_errors/unreadable";
        case NoteErrorReason::NOT_IN_KEY:
            return "warnings/note_errors/not_in_key";
        case NoteErrorReason::OUT_OF_PIANO_RANGE:
            return "warnings/note_errors/out_of_range";
        case NoteErrorReason::NOT_IN_COORD_MAP:
        case NoteErrorReason::OUT_OF_KEYBOARD_RANGE:
            return "warnings/note_errors/not_a_key";
        case NoteErrorReason::NOT_IN_SCALE:
        case NoteErrorReason::PARSING_NOT_IN_SCALE:
        case NoteErrorReason::POSITION_NOT_IN_INVERSE:
        case NoteErrorReason::INTERVAL_NOT_IN_MAJOR:
            break;
    }
    return "warnings/note_errors/not_in_scale";
}

}  // namespace

void SongParser::print_warning(std::string_view text) const {
    m_messages(text);
}

void SongParser::report_note_error(const notation::NoteError& error) {
    switch (error.reason()) {
        case notation::NoteErrorReason::OUT_OF_PIANO_RANGE:
        case notation::NoteErrorReason::OUT_OF_KEYBOARD_RANGE:
            ++m_note_counts.out_of_range;
            break;
        case notation::NoteErrorReason::NOT_IN_KEY:
            ++m_note_counts.not_in_key;
            break;
        default:
            ++m_note_counts.unreadable;
            break;
    }
    if (m_silent_warnings || m_counting_lost_notes) {
        return;
    }
    // The subject is song input: a crafted song must not drive the terminal it is printed on.
    print_warning(song_warning(
        lang::get_filled_string(note_error_key(error.reason()), m_locale,
                                {{"note", support::unicode::escape_controls(error.subject())}})));
    ++m_error_count;
    if (m_error_count > MAX_PRINTED_NOTE_ERRORS) {
        m_silent_warnings = true;
        print_warning(song_warning(
            lang::get_filled_string("warnings/note_errors/more_not_listed", m_locale,
                                    {{"count", std::to_string(MAX_PRINTED_NOTE_ERRORS)}})));
    }
}

std::string SongParser::song_key_name(std::string_view key) const {
    if (std::optional<std::string> name = english_note_name(key)) {
        return std::move(*name);
    }
    const std::string fallback(model::DEFAULT_MUSIC_KEY);
    print_warning(song_warning(lang::get_filled_string(
        "messages/key_unnamed", m_locale,
        {{"key", support::unicode::escape_controls(key)}, {"default", fallback}})));
    return fallback;
}

std::string SongParser::song_warning(std::string_view text) const {
    return lang::warning_line(
        m_song_name.empty() ? std::string(text) : fmt::format("{}: {}", m_song_name, text),
        m_locale);
}

ParsedChords SongParser::parse_chords(std::span<const std::string_view> chords,
                                      std::string_view song_key, int note_shift) {
    const int first_frame = chords.size() >= 2 ? 1 : 0;
    ParsedChords result{
        model::Tavrigrid({m_note_parser->get_num_rows(), m_note_parser->get_num_columns()}), false,
        true, 1};
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const int frame = first_frame + static_cast<int>(i);
        const auto [repeat, chord] = m_text.split_repeat_view(chords[i]);
        result.repeat = repeat;
        for (const std::string& note : written_notes(chord)) {
            if (note == m_text.pause) {
                result.grid.set_note(model::PAUSE_COORD, frame, false);
                continue;
            }
            ++m_note_counts.notes;
            auto coord = coordinate_of(note, song_key, note_shift);
            if (!coord && m_range_fit == notation::RangeFit::FOLD &&
                coord.error().reason() == notation::NoteErrorReason::OUT_OF_PIANO_RANGE) {
                if (const auto folded = m_note_parser->fold_into_range(coord.error().coord())) {
                    coord = *folded;
                    ++m_note_counts.folded;
                }
            }
            if (!coord) {
                result.is_broken = true;
                result.is_silent = false;
                report_note_error(coord.error());
                continue;
            }
            const bool highlighted = coord->row >= 0 && coord->column >= 0;
            result.grid.set_note({coord->row, coord->column}, frame, highlighted);
            if (highlighted) {
                result.is_silent = false;
            }
        }
    }
    return result;
}

SongParser::Readings& SongParser::readings() {
    if (m_readings.parser != m_note_parser.get()) {
        m_readings = {};
        m_readings.parser = m_note_parser.get();
    }
    return m_readings;
}

const std::vector<std::string>& SongParser::written_notes(std::string_view chord) {
    auto& chord_notes = readings().chord_notes;
    auto found = chord_notes.find(chord);
    if (found == chord_notes.end()) {
        std::vector<std::string> notes;
        for_each_written_note(*m_note_parser, chord,
                              [&](std::string_view note) { notes.emplace_back(note); });
        found = chord_notes.emplace(std::string(chord), std::move(notes)).first;
    }
    return found->second;
}

const notation::CoordResult& SongParser::coordinate_of(std::string_view note,
                                                       std::string_view song_key, int note_shift) {
    Readings& read = readings();
    if (read.song_key != song_key || read.note_shift != note_shift) {
        read.coordinates.clear();
        read.song_key = song_key;
        read.note_shift = note_shift;
    }
    auto found = read.coordinates.find(note);
    if (found == read.coordinates.end()) {
        auto coordinate = m_note_parser->calculate_coordinate_for_note(note, song_key, note_shift);
        found = read.coordinates.emplace(std::string(note), std::move(coordinate)).first;
    }
    return found->second;
}

model::Line SongParser::parse_line(std::string_view line, std::string_view song_key,
                                   int note_shift) {
    const std::string clean = sanitize_line(line);
    model::Line elements;
    if (clean.empty() || clean.starts_with(m_text.metadata_delimiter)) {
        return elements;
    }
    if (const auto rule = ruler_regex().match(clean)) {
        auto ruler = std::make_unique<model::Ruler>(rule->str(1));
        ruler->set_text(without_hashes(rule->str(2)));
        elements.push_back(std::move(ruler));
        return elements;
    }
    if (const auto mark = layer_regex().match(clean)) {
        auto layer = std::make_unique<model::Layer>(m_text.layer_delimiter);
        layer->set_text(without_hashes(mark->str(2)));
        elements.push_back(std::move(layer));
        return elements;
    }
    if (m_text.is_lyric_line(clean)) {
        for (const std::string& piece : split_line(clean)) {
            if (!piece.empty()) {
                elements.push_back(std::make_unique<model::Voice>(unicode::trim(piece)));
            }
        }
        return elements;
    }
    std::vector<std::string_view> chords;
    song_text::for_each_piece(clean, m_text.icon_delimiter, [&](std::string_view icon) {
        chords.clear();
        song_text::for_each_piece(icon, m_text.quaver_delimiter,
                                  [&](std::string_view chord) { chords.push_back(chord); });
        auto parsed = parse_chords(chords, song_key, note_shift);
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
    struct HeaderLine {
        std::string label;
        std::string value;
        std::optional<std::string> key;
    };
    std::vector<HeaderLine> header;
    for (const std::string& line : lines) {
        const std::string clean = sanitize_line(line);
        if (clean.empty()) {
            continue;
        }
        const auto match = metadata_regex().match(clean);
        if (!match) {
            break;
        }
        header.push_back(
            {std::string(match->str(1)), std::string(unicode::trim(match->str(2))), std::nullopt});
    }

    // Keys named by a label go to the first line with that label; the other lines then take,
    // in order, the keys still free, and extra keys past those.
    std::vector<std::string> taken;
    const auto is_taken = [&](std::string_view key) {
        return std::ranges::find(taken, key) != taken.end();
    };
    for (HeaderLine& entry : header) {
        if (const auto key = model::meta_key_for_label(entry.label); key && !is_taken(*key)) {
            entry.key = std::string(*key);
            taken.push_back(*entry.key);
        }
    }
    std::size_t extra = 0;
    for (HeaderLine& entry : header) {
        if (entry.key) {
            continue;
        }
        const auto free = std::ranges::find_if(
            song.get_meta(), [&](const auto& meta) { return !is_taken(meta.first); });
        if (free != song.get_meta().end()) {
            entry.key = free->first;
            taken.push_back(*entry.key);
        } else {
            entry.key = fmt::format("meta{}", extra++);
        }
    }

    ParsedMetadata result;
    result.changed = !header.empty();
    for (HeaderLine& entry : header) {
        result.values.emplace_back(std::move(*entry.key), std::move(entry.value));
    }
    return result;
}

model::Song SongParser::parse_song(const SongInput& input, std::string_view song_key,
                                   int octave_shift) {
    m_note_counts = {};
    m_counting_lost_notes = m_input_mode == model::InputMode::MIDI;
    std::vector<std::string> imported_lines;
    std::optional<ParsedMetadata> imported_metadata;
    m_suggested_bpm.reset();
    if (is_imported(m_input_mode)) {
        const SongImporter* importer = find_song_importer(m_input_mode);
        if (importer == nullptr) {
            throw SongParserError(fmt::format("Cannot parse the song: no reader for input_mode {}",
                                              model::member_name(m_input_mode)));
        }
        auto imported = (*importer)(
            input, {m_locale, m_instrument_type, m_silent_warnings, m_messages, m_parts});
        imported_lines = std::move(imported.lines);
        imported_metadata = std::move(imported.metadata);
        m_suggested_bpm = imported.suggested_bpm;
    }
    const std::vector<std::string>& text_lines =
        is_imported(m_input_mode) ? imported_lines : input.lines();

    const int note_shift = notation::NoteParser::BASE_OF_MAJOR_SCALE * octave_shift;
    const std::string laid_out_key = layout_key(m_input_mode, song_key);
    model::Song song(m_locale, song_key_name(laid_out_key));
    const ParsedMetadata metadata =
        imported_metadata ? *imported_metadata : parse_metadata(text_lines, song);
    if (metadata.changed) {
        for (const auto& [key, value] : metadata.values) {
            song.set_meta_value(key, value);
        }
        song.set_meta_changed(true);
    }
    m_readings = {};
    for (const std::string& line : text_lines) {
        song.add_line(parse_line(line, laid_out_key, note_shift));
    }
    m_readings = {};
    if (m_counting_lost_notes) {
        report_lost_notes(laid_out_key);
        m_counting_lost_notes = false;
    } else {
        report_folded_notes();
    }
    return song;
}

void SongParser::report_lost_notes(std::string_view song_key) const {
    if (m_silent_warnings) {
        return;
    }
    if (m_note_counts.lost() == 0) {
        report_folded_notes();
        return;
    }
    const std::string group = m_instrument_type == model::InstrumentType::DRUM
                                  ? "warnings/notes_off_drum"
                                  : "warnings/notes_off_harp";
    const std::string separator = lang::get_string("warnings/thousands_separator", m_locale);
    const auto count = [&](std::size_t number) { return group_thousands(number, separator); };
    std::vector<std::string> causes;
    const auto add_cause = [&](std::size_t number, std::string_view cause) {
        if (number > 0) {
            causes.push_back(fill_placeholder(
                fill_placeholder(lang::get_string(fmt::format("{}/{}", group, cause), m_locale),
                                 "count", count(number)),
                "key", std::string(song_key)));
        }
    };
    add_cause(m_note_counts.out_of_range, "out_of_range");
    add_cause(m_note_counts.not_in_key, "not_in_key");
    add_cause(m_note_counts.unreadable, "unreadable");
    std::string listed;
    for (const std::string& cause : causes) {
        listed +=
            (listed.empty() ? "" : lang::get_string("warnings/list_separator", m_locale)) + cause;
    }
    std::string text = lang::get_string(fmt::format("{}/summary", group), m_locale);
    text = fill_placeholder(text, "lost", count(m_note_counts.lost()));
    text = fill_placeholder(text, "notes", count(m_note_counts.notes));
    if (m_note_counts.folded > 0) {
        listed += fill_placeholder(lang::get_string(fmt::format("{}/also_folded", group), m_locale),
                                   "count", count(m_note_counts.folded));
    }
    text = fill_placeholder(text, "causes", listed);
    text = fill_placeholder(
        text, "song",
        m_song_name.empty() ? lang::get_string("song_meta/untitled", m_locale) : m_song_name);
    print_warning(fmt::format("\n{}\n", text));
}

void SongParser::report_folded_notes() const {
    if (m_silent_warnings || m_note_counts.folded == 0) {
        return;
    }
    const std::string group = m_instrument_type == model::InstrumentType::DRUM
                                  ? "warnings/notes_off_drum"
                                  : "warnings/notes_off_harp";
    const std::string separator = lang::get_string("warnings/thousands_separator", m_locale);
    std::string text = lang::get_string(fmt::format("{}/folded", group), m_locale);
    text = fill_placeholder(text, "folded", group_thousands(m_note_counts.folded, separator));
    text = fill_placeholder(text, "notes", group_thousands(m_note_counts.notes, separator));
    text = fill_placeholder(
        text, "song",
        m_song_name.empty() ? lang::get_string("song_meta/untitled", m_locale) : m_song_name);
    print_warning(fmt::format("\n{}\n", text));
}

model::Song SongParser::parse_song(std::string_view text, std::string_view song_key,
                                   int octave_shift) {
    return parse_song(SongInput(split_song_text(text)), song_key, octave_shift);
}

std::vector<std::string> SongParser::song_text_lines(const SongInput& input) const {
    if (!is_imported(m_input_mode)) {
        return input.lines();
    }
    const SongImporter* importer = find_song_importer(m_input_mode);
    if (importer == nullptr) {
        throw SongParserError(fmt::format("Cannot parse the song: no reader for input_mode {}",
                                          model::member_name(m_input_mode)));
    }
    return (*importer)(input, {m_locale, m_instrument_type, true, m_messages, m_parts}).lines;
}

std::vector<std::string> jianpu_sheet_warnings(std::string_view locale) {
    std::string quaver = lang::get_string("warnings/jianpu_quaver_delimiter", locale);
    quaver =
        fill_placeholder(std::move(quaver), "jianpu_quaver_delimiter", DELIMITERS.jianpu_quaver);
    quaver = fill_placeholder(std::move(quaver), "quaver_delimiter", DELIMITERS.quaver);
    return {fill_placeholder(lang::get_string("warnings/jianpu_pause", locale), "pause",
                             DELIMITERS.pause),
            std::move(quaver)};
}

void SongParser::for_each_written_note(const notation::NoteParser& parser, std::string_view chord,
                                       const std::function<void(std::string_view)>& on_note) const {
    std::string decoded;
    if (parser.get_has_chords()) {
        decoded = parser.decode_chord(chord);
        chord = decoded;
    }
    // Each name is replaced by a space and the name alone (see split_chord).
    const std::string spaced = parser.get_note_name_regex().replace_all(chord, " \\1");
    song_text::for_each_blank_piece(spaced, on_note);
}

void SongParser::for_each_note(const std::vector<std::string>& text_lines,
                               const std::function<void(std::string_view)>& on_note) const {
    const std::shared_ptr<const notation::NoteParser> parser = get_note_parser();
    // Each distinct chord is cut into notes once: a song writes few.
    support::StringMap<std::vector<std::string>> chord_notes;
    for (const std::string& line : text_lines) {
        const std::string clean = sanitize_line(line);
        if (!is_note_line(m_text, clean)) {
            continue;
        }
        song_text::for_each_piece(clean, m_text.icon_delimiter, [&](std::string_view icon) {
            song_text::for_each_piece(icon, m_text.quaver_delimiter, [&](std::string_view chord) {
                const std::string_view bare = m_text.split_repeat_view(chord).second;
                auto found = chord_notes.find(bare);
                if (found == chord_notes.end()) {
                    std::vector<std::string> notes;
                    for_each_written_note(*parser, bare, [&](std::string_view note) {
                        if (note != m_text.pause) {
                            notes.emplace_back(note);
                        }
                    });
                    found = chord_notes.emplace(std::string(bare), std::move(notes)).first;
                }
                for (const std::string& note : found->second) {
                    on_note(note);
                }
            });
        });
    }
}

void SongParser::check_delimiters() {
    // Jianpu writes its pauses and quick chords with signs of its own. What that changes for a
    // reader is told with the Jianpu sheet (jianpu_sheet_warnings), not when a song is read.
    if (m_input_mode == model::InputMode::JIANPU) {
        m_text.pause = DELIMITERS.jianpu_pause;
        if (m_text.quaver_delimiter == DELIMITERS.quaver) {
            m_text.quaver_delimiter = DELIMITERS.jianpu_quaver;
        }
    }

    struct BlankCheck {
        const std::string& delimiter;
        std::string_view message;
    };
    const std::array<BlankCheck, 5> blank_checks{{
        {m_text.quaver_delimiter,
         "***ERROR: You cannot use a blank delimiter to separate notes in a quaver"},
        {m_text.pause, "***ERROR: You cannot use a blank delimiter to indicate a pause"},
        {m_text.lyric_delimiter, "***ERROR: You cannot use a blank delimiter to indicate lyrics"},
        {m_text.metadata_delimiter,
         "***ERROR: You cannot use a blank delimiter to indicate metadata"},
        {m_text.repeat_indicator,
         "***ERROR: You cannot use a blank delimiter to indicate repetition"},
    }};
    for (const auto& check : blank_checks) {
        if (starts_with_blank(check.delimiter) || check.delimiter == "\\s") {
            print_warning(fmt::format("\n{}\n", check.message));
        }
    }

    // Delimiters that stand among notes must not be readable as part of a note.
    const auto& not_name = m_note_parser->get_not_note_name_regex();
    const auto& not_octave = m_note_parser->get_not_octave_regex();
    for (const std::string* delimiter : {&m_text.icon_delimiter, &m_text.pause,
                                         &m_text.quaver_delimiter, &m_text.repeat_indicator}) {
        if (!not_name.match(*delimiter) || !not_octave.match(*delimiter)) {
            const std::string notation = model::get_short_desc(m_input_mode, m_locale);
            print_warning(
                fmt::format("\n***ERROR: You chose an invalid delimiter for notation {}: {}\n",
                            notation, *delimiter));
        }
    }

    const std::array<const std::string*, 6> all{
        &m_text.icon_delimiter,   &m_text.pause,
        &m_text.quaver_delimiter, &m_text.lyric_delimiter,
        &m_text.repeat_indicator, &m_text.metadata_delimiter};
    for (const std::string* delimiter : all) {
        if (std::ranges::count_if(
                all, [&](const std::string* other) { return *other == *delimiter; }) > 1) {
            print_warning("\n***ERROR: You used the same delimiter for different purposes.\n");
        }
    }
}

}  // namespace tavri::parsers
