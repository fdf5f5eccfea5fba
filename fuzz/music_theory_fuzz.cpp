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
    const auto form = (data[0] & 0x01) != 0 ? tavri::support::ContentKind::BYTES
                                            : tavri::support::ContentKind::TEXT;
    const std::string_view bytes = tavri::fuzz::bytes_of(data + 1, size - 1);
    const auto lines = tavri::fuzz::cut_lines(form == tavri::support::ContentKind::BYTES
                                                  ? std::string(bytes)
                                                  : tavri::fuzz::text_of(bytes));

    tavri::support::OutputCapture capture;
    parsers::SongParser parser("en_US");
    for (const tavri::model::InputMode mode : parser.get_possible_modes(lines, form)) {
        try {
            parser.set_input_mode(mode);
            static_cast<void>(parser.find_key(lines, form));
        } catch (const parsers::SongParserError&) {
        }
    }
    return 0;
}
