// JSON song recordings: detection, metadata, layers and the whole song.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "model/modes.h"
#include "parsers/json_song_parser.h"
#include "parsers/song_parser.h"
#include "support/output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace parsers = tavri::parsers;
    const std::string text = tavri::fuzz::text_of(tavri::fuzz::bytes_of(data, size));
    const auto lines = tavri::fuzz::cut_lines(text);

    tavri::support::OutputCapture capture;
    // The verdict is dropped on purpose: metadata and layers are also tried on text not recognised
    // as JSON.
    static_cast<void>(parsers::JsonSongParser::detect_json(lines));
    const parsers::JsonSongParser json_parser;
    static_cast<void>(json_parser.parse_metadata(lines));
    // A refusal by exception is an accepted outcome here, while any other exception type escapes
    // and ends the run. The separate try block lets the whole-song parse below run even after the
    // layers were refused.
    try {
        static_cast<void>(json_parser.parse_layers(text));
    } catch (const parsers::SongParserError&) {
    }

    parsers::SongParser parser(tavri::model::InputMode::TAVRIJSON, "en_US",
                               parsers::Warnings::SHOWN);
    try {
        static_cast<void>(parser.parse_song(lines, "C"));
    } catch (const parsers::SongParserError&) {
    }
    return 0;
}
