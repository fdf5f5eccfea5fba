#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/instruments.h"
#include "model/modes.h"
#include "model/song.h"
#include "notation/note_parser.h"
#include "parsers/music_theory.h"
#include "parsers/song_importers.h"
#include "parsers/song_input.h"
#include "parsers/song_parser_error.h"
#include "parsers/song_splitter.h"
#include "support/output.h"
#include "support/string_map.h"

// Reads song text into a Song. A song is lines of icons separated by spaces; an icon is chords
// joined by the quaver delimiter ("A1-B1"); a chord is notes written together ("A1C3", or
// "[A1 C3]"), optionally ending in a repeat mark ("A1*2"). Lines may also be lyrics ("#la la"),
// rules ("--- Chorus"), layer marks ("==") or, at the top, metadata ("#$Title: My song").
// Reading single notes is left to the note parser of the chosen notation.
namespace tavri::parsers {

struct ParsedChords {
    model::Tavrigrid grid;
    bool is_broken = false;
    bool is_silent = true;
    int repeat = 1;
};

// Note errors printed before printing stops.
inline constexpr int MAX_PRINTED_NOTE_ERRORS = 30;

// The notes of the last song parsed, and those that could not be played, by cause.
struct NoteErrorCounts {
    std::size_t notes = 0;         // notes written, pauses not counted
    std::size_t out_of_range = 0;  // outside the keys of the instrument
    std::size_t not_in_key = 0;    // not in the key of the song
    std::size_t unreadable = 0;    // not a note of the notation at all
    // Outside the keys of the instrument but moved onto them by whole octaves (RangeFit::FOLD);
    // not lost.
    std::size_t folded = 0;

    [[nodiscard]] std::size_t lost() const { return out_of_range + not_in_key + unreadable; }
};

// Notation detection for a song whose notation is not chosen yet: the default delimiters,
// candidates made for the grid of `instrument`, and the program's readers of foreign song forms.
[[nodiscard]] MusicTheory notation_detection(
    std::string locale, model::InstrumentType instrument = model::InstrumentType::HARP);
// The likely notations of a song, most likely first, with the other notations that read most
// of it (see NotationGuess); none for an empty song.
[[nodiscard]] NotationGuess guess_notation(const SongInput& input, const MusicTheory& detection);
// Whether any line may hold notes, cut with `text`: a song of lyrics, metadata and rules alone
// has none.
[[nodiscard]] bool has_note_lines(const SongInput& input, const SongSplitter& text = {});

// What a reader of a Jianpu sheet must know: the signs of its pauses and quick chords differ
// from the other notations'. One text each, in the language of `locale`.
[[nodiscard]] std::vector<std::string> jianpu_sheet_warnings(std::string_view locale);

class SongParser {
public:
    // Reads songs written in the notation `mode`, with the note parser of that notation;
    // prints an error line for every unusable delimiter (see check_delimiters). `locale` is the
    // language of warnings and of the song's labels; when absent the system's guessed locale is
    // used and an error line says so. With Warnings::SHOWN note errors and notation notices are
    // given too. Every such line goes to `messages`, and so do the lines of the readers of
    // foreign song forms this parser uses.
    SongParser(model::InputMode mode, std::optional<std::string> locale,
               Warnings warnings = Warnings::SILENT,
               support::MessageSink messages = support::print);

    [[nodiscard]] const std::string& get_locale() const { return m_locale; }
    [[nodiscard]] model::InputMode get_input_mode() const { return m_input_mode; }
    // Sets the instrument of note lines; a stored note parser is reshaped to its grid.
    void set_instrument_type(model::InstrumentType type);
    [[nodiscard]] model::InstrumentType get_instrument_type() const { return m_instrument_type; }
    [[nodiscard]] bool get_silent_warnings() const { return m_silent_warnings; }
    // The name of the file the song comes from, which the report of its lost notes names.
    void set_song_name(std::string name) { m_song_name = std::move(name); }
    [[nodiscard]] const NoteErrorCounts& get_note_error_counts() const { return m_note_counts; }
    // Whether notes in the key but outside the instrument's keys are lost (the default) or
    // folded onto them.
    void set_range_fit(notation::RangeFit fit) { m_range_fit = fit; }
    [[nodiscard]] notation::RangeFit get_range_fit() const { return m_range_fit; }
    // The parts of a MIDI file to keep, as MidiSongParser::select_parts reads them; empty for
    // all. Other songs are read whole.
    void set_parts(std::vector<std::string> parts) { m_parts = std::move(parts); }
    [[nodiscard]] const std::vector<std::string>& get_parts() const { return m_parts; }

    [[nodiscard]] const std::string& get_icon_delimiter() const { return m_text.icon_delimiter; }
    [[nodiscard]] const std::string& get_pause() const { return m_text.pause; }
    [[nodiscard]] const std::string& get_quaver_delimiter() const {
        return m_text.quaver_delimiter;
    }
    [[nodiscard]] const std::string& get_lyric_delimiter() const { return m_text.lyric_delimiter; }
    [[nodiscard]] const std::string& get_repeat_indicator() const {
        return m_text.repeat_indicator;
    }
    // How this parser cuts song text into pieces.
    [[nodiscard]] const SongSplitter& get_splitter() const { return m_text; }
    // Music theory on this parser's delimiters, notation and instrument, with the program's
    // readers of foreign song forms (key finding; notation detection is notation_detection's).
    [[nodiscard]] MusicTheory music_theory() const;
    [[nodiscard]] MusicTheory music_theory(ForeignSongReaders readers) const;
    // "C" written in the notation; "C" when it has no such name.
    [[nodiscard]] std::string get_default_key() const;

    // The note parser of the notation, made for the instrument's grid.
    [[nodiscard]] std::shared_ptr<const notation::NoteParser> get_note_parser() const {
        return m_note_parser;
    }

    // The likely keys of a song, named in the notation, most likely first (music theory's
    // guess): absent when the notation names no pitches or a MIDI file holds no notes.
    [[nodiscard]] std::optional<std::vector<std::string>> find_key(const SongInput& input) const;

    // The note parser's translation of a note name into English (or, with `reverse`, from
    // English), absent when it has none.
    [[nodiscard]] std::optional<std::string> english_note_name(std::string_view name,
                                                               bool reverse = false) const;
    // The song's key in English names; a key that has none is told and becomes C.
    [[nodiscard]] std::string song_key_name(std::string_view key) const;

    // Cleans a line: collapses blank runs, trims, drops script tags and joins bracketed chords
    // of note lines (see SongSplitter). Time proportional to the line.
    [[nodiscard]] std::string sanitize_line(std::string_view line) const;
    // Icons of a note line, or lyric pieces of a lyric line; pieces may be empty.
    [[nodiscard]] std::vector<std::string> split_line(std::string_view line) const;
    // Chords of an icon.
    [[nodiscard]] std::vector<std::string> split_icon(std::string_view icon) const;
    // The repeat count written after the chord ("A1*2"), 1 when there is none.
    [[nodiscard]] RepeatSplit split_repeat(std::string_view chord) const;
    // Notes of a chord, cut by the note name pattern of `parser` (default: the notation's).
    [[nodiscard]] std::vector<std::string> split_chord(
        std::string_view chord, const notation::NoteParser* parser = nullptr) const;

    // The grid of one icon, frame by frame, with its flags and the last chord's repeat count.
    [[nodiscard]] ParsedChords parse_chords(std::span<const std::string_view> chords,
                                            std::string_view song_key = "C", int note_shift = 0);
    // The elements of one line; empty for blank and metadata lines.
    [[nodiscard]] model::Line parse_line(std::string_view line, std::string_view song_key = "C",
                                         int note_shift = 0);
    // The metadata header of a song: the "#$" lines ("#$Label: value") before the first other
    // non-blank line, with their keys, in the order of the lines. A line whose label names a
    // key (model::meta_key_for_label: "Title", "Artist", "Transcript", "Musical key" in any
    // supported locale, any case) gives that key, in whatever order the lines come; only the
    // first line of each label counts that way. Every other line (an unknown label, a repeated
    // one, or no colon at all) takes, in order, the first of "title", "artist", "transcript"
    // and "song_key" that no line has taken yet, then "meta0", "meta1"... So a header without
    // known labels is read by position, and "#$Composer: A" before "#$Title: B" makes A the
    // artist.
    [[nodiscard]] ParsedMetadata parse_metadata(const std::vector<std::string>& lines,
                                                const model::Song& song) const;

    // A new song; `song_key` is written in the notation and `octave_shift` counts octaves.
    // Songs in a foreign form are read by the notation's reader; the others are read as text
    // (bytes cut into lines). Throws SongParserError when songs of the notation arrive in a
    // form no reader is available for.
    [[nodiscard]] model::Song parse_song(const SongInput& input, std::string_view song_key,
                                         int octave_shift = 0);
    // The same for one text, trimmed and cut into lines.
    [[nodiscard]] model::Song parse_song(std::string_view text, std::string_view song_key,
                                         int octave_shift = 0);
    // The tempo (icons per minute) the last song parsed was written at, when its form tells: a
    // MIDI file's pace. Absent for typed songs.
    [[nodiscard]] std::optional<int> get_suggested_bpm() const { return m_suggested_bpm; }

    // The song text of `input`: its lines, or what the notation's reader makes of a foreign
    // form (read without warnings). Throws as parse_song.
    [[nodiscard]] std::vector<std::string> song_text_lines(const SongInput& input) const;
    // Calls `on_note` with every note of the note lines, as parse_song reads them, pauses left
    // out.
    void for_each_note(const std::vector<std::string>& text_lines,
                       const std::function<void(std::string_view)>& on_note) const;

    // Switches to Jianpu's pause and quaver delimiter when needed and prints an error line for
    // every unusable delimiter.
    void check_delimiters();

private:
    [[nodiscard]] notation::NoteParserArgs parser_args() const;
    // Every note and pause written in one chord, chord names decoded first.
    void for_each_written_note(const notation::NoteParser& parser, std::string_view chord,
                               const std::function<void(std::string_view)>& on_note) const;
    // The notes and pauses of a chord (as for_each_written_note gives them), and the key a note
    // reads as in `song_key` moved by `note_shift`, each read once while a song is read.
    [[nodiscard]] const std::vector<std::string>& written_notes(std::string_view chord);
    [[nodiscard]] const notation::CoordResult& coordinate_of(std::string_view note,
                                                             std::string_view song_key,
                                                             int note_shift);
    void report_note_error(const notation::NoteError& error);
    // With warnings shown, the one line that tells how many notes of an imported MIDI file
    // are off the instrument, and why, and how many were folded onto it.
    void report_lost_notes(std::string_view song_key) const;
    // With warnings shown, the line that tells how many notes were folded onto the instrument
    // (typed songs, whose lost notes are told one by one).
    void report_folded_notes() const;
    void print_warning(std::string_view text) const;
    // A warning line about the song, named by its file when it has one.
    [[nodiscard]] std::string song_warning(std::string_view text) const;

    support::MessageSink m_messages;
    std::string m_locale;
    model::InstrumentType m_instrument_type = model::InstrumentType::HARP;
    bool m_silent_warnings;
    model::InputMode m_input_mode;
    std::shared_ptr<notation::NoteParser> m_note_parser;
    // What the chords and notes of the song being read read as: a song writes few distinct
    // chords and notes, so each is read once. Valid for the note parser, key and shift they
    // were read with; emptied when a song starts and ends.
    struct Readings {
        const notation::NoteParser* parser = nullptr;
        std::string song_key;
        int note_shift = 0;
        support::StringMap<std::vector<std::string>> chord_notes;
        support::StringMap<notation::CoordResult> coordinates;
    };
    Readings m_readings;
    // The readings, emptied first when they were made with another note parser.
    Readings& readings();
    SongSplitter m_text;
    std::string m_default_key;
    int m_error_count = 0;
    // A MIDI file's notes are counted by cause and reported in one line, not one by one:
    // such a file easily has hundreds of notes off the instrument.
    bool m_counting_lost_notes = false;
    NoteErrorCounts m_note_counts;
    std::string m_song_name;
    std::optional<int> m_suggested_bpm;
    notation::RangeFit m_range_fit = notation::RangeFit::STRICT;
    std::vector<std::string> m_parts;
};

}  // namespace tavri::parsers
