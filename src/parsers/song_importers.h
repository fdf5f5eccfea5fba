#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/modes.h"
#include "parsers/music_theory.h"
#include "parsers/song_input.h"
#include "support/output.h"

// Readers that turn a song given in a foreign form (an HTML sheet, a MIDI file, a JSON
// recording) into song text lines before note parsing. One entry per notation in one table.
namespace tavri::parsers {

// Metadata values read from a song, in order: "title", "artist", "transcript", "song_key",
// then "meta0", "meta1"… for extra lines.
using MetaValueList = std::vector<std::pair<std::string, std::string>>;

struct ParsedMetadata {
    bool changed = false;
    MetaValueList values;
};

struct ImportContext {
    std::string locale;
    model::InstrumentType instrument_type = model::InstrumentType::HARP;
    bool silent_warnings = true;
    support::MessageSink messages;  // where the reader's lines go
    // The parts of a MIDI file to keep (MidiSongParser::select_parts); empty for all.
    std::vector<std::string> parts;
};

struct ImportedSong {
    std::vector<std::string> lines;
    // Metadata the reader found itself (JSON recordings); absent: read from the text header.
    std::optional<ParsedMetadata> metadata;
    // The tempo (icons per minute) the song was written at, when its form tells (MIDI files).
    std::optional<int> suggested_bpm;
};

using SongImporter = std::function<ImportedSong(const SongInput& input, const ImportContext&)>;

// Whether songs of this notation arrive in a foreign form.
[[nodiscard]] bool is_imported(model::InputMode mode);
// The reader of a foreign notation; null when none is available.
[[nodiscard]] const SongImporter* find_song_importer(model::InputMode mode);
// The key the notes of a song are laid out in: a MIDI file's minor key ("Dm") on its relative
// major ("F"), the scale that holds its notes; any other key as it is.
[[nodiscard]] std::string layout_key(model::InputMode mode, std::string_view song_key);

// The readers of the program's importers (JSON recordings, HTML sheets and MIDI files) that
// notation detection consults.
[[nodiscard]] ForeignSongReaders default_song_readers();

}  // namespace tavri::parsers
