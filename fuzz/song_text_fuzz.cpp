// Song text in the text notations. The first byte chooses the notation (low bits), the
// instrument (bit 0x10) and the octave shift (bits 0x60); the rest is the song file.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "model/modes.h"
#include "parsers/song_parser.h"
#include "support/output.h"

namespace {

using tavri::model::InputMode;

constexpr std::array TEXT_NOTATIONS = {
    InputMode::TAVRIKEYBOARD, InputMode::TAVRI,         InputMode::ENGLISH,  InputMode::DOREMI,
    InputMode::JIANPU,        InputMode::ENGLISHCHORDS, InputMode::DOREMIJP,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    namespace parsers = tavri::parsers;
    const std::uint8_t choice = data[0];
    const InputMode mode = TEXT_NOTATIONS[(choice & 0x0F) % TEXT_NOTATIONS.size()];
    const auto instrument = (choice & 0x10) != 0 ? tavri::model::InstrumentType::DRUM
                                                 : tavri::model::InstrumentType::HARP;
    const int octave_shift = ((choice >> 5) & 0x03) - 1;
    const std::string text = tavri::fuzz::text_of(tavri::fuzz::bytes_of(data + 1, size - 1));

    tavri::support::OutputCapture capture;
    parsers::SongParser parser(mode, "en_US", parsers::Warnings::SHOWN);
    parser.set_instrument_type(instrument);
    try {
        const auto song =
            parser.parse_song(tavri::fuzz::cut_lines(text), parser.get_default_key(), octave_shift);
        static_cast<void>(song.get_num_broken());
    } catch (const parsers::SongParserError&) {
    }
    return 0;
}
