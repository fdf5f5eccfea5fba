// Notation detection and key finding on any song file. Bit 0x01 of the first byte says
// whether the file arrives as bytes (a MIDI file) or as text; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "model/modes.h"
#include "parsers/music_theory.h"
#include "parsers/song_parser.h"
#include "support/output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    namespace parsers = tavri::parsers;
    const std::string_view bytes = tavri::fuzz::bytes_of(data + 1, size - 1);
    const parsers::SongInput input =
        (data[0] & 0x01) != 0
            ? parsers::SongInput::from_bytes(std::string(bytes))
            : parsers::SongInput(tavri::fuzz::cut_lines(tavri::fuzz::text_of(bytes)));

    tavri::support::OutputCapture capture;
    for (const tavri::model::InputMode mode :
         parsers::guess_notation(input, parsers::notation_detection("en_US")).likely) {
        try {
            const parsers::SongParser parser(mode, "en_US");
            static_cast<void>(parser.find_key(input));
        } catch (const parsers::SongParserError&) {
        }
    }
    return 0;
}
