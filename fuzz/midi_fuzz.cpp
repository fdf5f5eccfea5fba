// MIDI files: the file reader, the writer on what it read, and the MIDI song importer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fuzz_input.h"
#include "model/modes.h"
#include "parsers/midi_song_parser.h"
#include "parsers/song_parser.h"
#include "support/midi_file.h"
#include "support/output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace midi = tavri::support::midi;
    namespace parsers = tavri::parsers;
    const auto file = midi::read(std::span(data, size));
    if (file) {
        // What the reader accepts, the writer writes in a form the reader accepts again.
        const std::vector<std::uint8_t> written = midi::write(*file);
        if (!midi::read(written)) {
            std::abort();
        }
    }

    const std::string_view bytes = tavri::fuzz::bytes_of(data, size);
    tavri::support::OutputCapture capture;
    const parsers::MidiSongParser importer("en_US", parsers::Warnings::SHOWN);
    static_cast<void>(importer.parse_midi(bytes));
    static_cast<void>(importer.find_key(bytes));
    static_cast<void>(importer.collect_notes(bytes));

    parsers::SongParser parser(tavri::model::InputMode::MIDI, "en_US", parsers::Warnings::SHOWN);
    try {
        static_cast<void>(
            parser.parse_song(parsers::SongInput::from_bytes(std::string(bytes)), "C"));
    } catch (const parsers::SongParserError&) {
    }
    return 0;
}
