/*
 * Turns HTML sheets, MIDI files and JSON recordings into song text lines, and supplies the readers
 * that notation detection asks about those forms. One table ties each notation to its importer,
 * and find_song_importer hands out entries from it. The HTML and JSON importers run inside a
 * wrapper that rewords their read errors in the user's locale, while the MIDI reader is given the
 * locale and message sink directly.
 */
#include "parsers/song_importers.h"

#include <array>
#include <utility>

#include "parsers/html_song_parser.h"
#include "parsers/json_song_parser.h"
#include "parsers/midi_song_parser.h"
#include "parsers/music_theory.h"
#include "parsers/song_parser_error.h"

namespace tavri::parsers {

namespace {

using model::InputMode;

// A MIDI file becomes English song text whose header the song parser reads, and tells its pace.
ImportedSong import_midi(const SongInput& input, const ImportContext& context) {
    const MidiSongParser reader(context.locale,
                                context.silent_warnings ? Warnings::SILENT : Warnings::SHOWN,
                                context.instrument_type, context.messages);
    MidiSong song = reader.import_midi(input.content(), context.parts);
    // Metadata stays absent so that the header is read from the text lines.
    return {std::move(song.lines), std::nullopt, song.pace};
}

// A JSON recording carries its metadata in its own fields.
ImportedSong import_json(const SongInput& input, const ImportContext& /*context*/) {
    const JsonSongParser reader;
    const std::vector<std::string> joined =
        JsonSongParser::sanitize_lines(input.lines(), JoinLines::YES);
    // front() below needs at least one element. An empty recording still returns a metadata
    // object, unchanged and without values, which tells the caller not to look for a text header.
    if (joined.empty()) {
        return {{}, ParsedMetadata{}, std::nullopt};
    }
    ParsedMetadata metadata = reader.parse_metadata(joined);
    return {reader.parse_layers(joined.front()), std::move(metadata), std::nullopt};
}

// An HTML sheet of ours carries its song as grid-notation text, metadata lines included.
ImportedSong import_html(const SongInput& input, const ImportContext& /*context*/) {
    HtmlSongParser reader;
    return {reader.parse_html(input.lines()), std::nullopt, std::nullopt};
}

// The importer, with a file it cannot read refused in the user's language.
SongImporter worded(SongImporter importer) {
    return [importer = std::move(importer)](const SongInput& lines, const ImportContext& context) {
        try {
            return importer(lines, context);
        } catch (const UnreadableSongError& error) {
            throw SongParserError(
                lang::get_filled_string(error.reason_key(), context.locale, error.values()));
        }
    };
}

struct ImporterEntry {
    InputMode mode;
    SongImporter importer;  // empty until the reader of that form exists
};

[[nodiscard]] const std::array<ImporterEntry, 3>& importers() {
    // Built on the first call and kept until the program ends, which is why find_song_importer can
    // return a pointer into it.
    static const std::array<ImporterEntry, 3> table{{
        {InputMode::TAVRIHTML, worded(import_html)},
        {InputMode::MIDI, import_midi},
        {InputMode::TAVRIJSON, worded(import_json)},
    }};
    return table;
}

}  // namespace

bool is_imported(InputMode mode) {
    for (const auto& entry : importers()) {
        // Only the mode counts here, so an entry with an empty importer is still reported as a
        // foreign form, though find_song_importer returns null for it.
        if (entry.mode == mode) {
            return true;
        }
    }
    return false;
}

const SongImporter* find_song_importer(InputMode mode) {
    for (const auto& entry : importers()) {
        if (entry.mode == mode && entry.importer) {
            return &entry.importer;
        }
    }
    return nullptr;
}

std::string layout_key(InputMode mode, std::string_view song_key) {
    if (mode == InputMode::MIDI) {
        // When relative_major yields nothing, control falls through and the key is returned
        // unchanged.
        if (auto major = MidiSongParser::relative_major(song_key)) {
            return std::move(*major);
        }
    }
    return std::string(song_key);
}

// Each callback builds its own reader or calls a static function, so the returned set holds no
// shared state and can be copied freely.
ForeignSongReaders default_song_readers() {
    ForeignSongReaders readers;
    readers.is_json = [](const std::vector<std::string>& lines) {
        return JsonSongParser::detect_json(lines);
    };
    readers.is_html = [](const std::vector<std::string>& lines) {
        return HtmlSongParser().detect_html(lines);
    };
    readers.midi_key_signature = [](std::string_view bytes) -> std::optional<std::string> {
        auto keys = MidiSongParser().find_key(bytes);
        // Only the first key found is passed on. No key gives nullopt, after which MusicTheory can
        // work the key out from midi_notes.
        return keys.empty() ? std::nullopt : std::optional(std::move(keys.front()));
    };
    readers.midi_notes = [](std::string_view bytes) -> std::vector<std::string> {
        auto notes = MidiSongParser().collect_notes(bytes);
        // A failed read, no lines and an empty first line all come back as an empty list. The
        // order matters: the result must be checked before it is dereferenced, and front() needs
        // an element.
        if (!notes || notes->empty() || notes->front().empty()) {
            return {};
        }
        return std::move(*notes);
    };
    return readers;
}

}  // namespace tavri::parsers
