/*
 * Maps each input notation and each output format to the class that builds its note parser,
 * through two constant tables of function pointers. Both make_note_parser overloads hand their
 * table to lookup, which scans it and calls the matching entry with the caller's arguments. No
 * parser is kept here, so the caller owns what it gets.
 */
#include "parsers/note_parser_factory.h"

#include <array>
#include <utility>

#include "parsers/notes/doremi.h"
#include "parsers/notes/english.h"
#include "parsers/notes/jianpu.h"
#include "parsers/notes/tavri_abc15.h"
#include "parsers/notes/tavri_json.h"
#include "parsers/notes/tavri_keyboard.h"

namespace tavri::parsers {

namespace {

using Maker = std::unique_ptr<notes::NoteParser> (*)(const notes::NoteParserArgs&);

template <class Parser>
std::unique_ptr<notes::NoteParser> make(const notes::NoteParserArgs& args) {
    return std::make_unique<Parser>(args);
}

using model::InputMode;
using model::RenderMode;

// A MIDI file is read with the English parser because its importer turns it into English song text
// first, and an HTML sheet with the grid parser because it carries grid notation. The size must
// equal the number of rows: a spare slot would hold a null maker that lookup could call.
constexpr std::array<std::pair<InputMode, Maker>, 10> INPUT_PARSERS{{
    {InputMode::TAVRIKEYBOARD, make<notes::TavriKeyboard>},
    {InputMode::TAVRI, make<notes::TavriABC15>},
    {InputMode::TAVRIHTML, make<notes::TavriABC15>},
    {InputMode::TAVRIJSON, make<notes::TavriJson>},
    {InputMode::ENGLISH, make<notes::English>},
    {InputMode::DOREMI, make<notes::Doremi>},
    {InputMode::JIANPU, make<notes::Jianpu>},
    {InputMode::ENGLISHCHORDS, make<notes::EnglishChords>},
    {InputMode::DOREMIJP, make<notes::DoremiJP>},
    {InputMode::MIDI, make<notes::English>},
}};

constexpr std::array<std::pair<RenderMode, Maker>, 9> RENDER_PARSERS{{
    {RenderMode::HTML, make<notes::TavriABC15>},
    {RenderMode::SVG, make<notes::TavriABC15>},
    {RenderMode::PNG, make<notes::TavriABC15>},
    {RenderMode::MIDI, make<notes::TavriABC15>},
    {RenderMode::TAVRIJSON, make<notes::TavriJson>},
    {RenderMode::TAVRIASCII, make<notes::TavriABC15>},
    {RenderMode::ENGLISHASCII, make<notes::English>},
    {RenderMode::JIANPUASCII, make<notes::Jianpu>},
    {RenderMode::DOREMIASCII, make<notes::Doremi>},
}};

template <class Mode, std::size_t N>
std::unique_ptr<notes::NoteParser> lookup(const std::array<std::pair<Mode, Maker>, N>& table,
                                          Mode mode, const notes::NoteParserArgs& args) {
    // The first matching row wins, so a second row for the same mode would never be reached.
    for (const auto& [member, maker] : table) {
        if (member == mode) {
            return maker(args);
        }
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<notes::NoteParser> make_note_parser(InputMode mode,
                                                    const notes::NoteParserArgs& args) {
    return lookup(INPUT_PARSERS, mode, args);
}

std::unique_ptr<notes::NoteParser> make_note_parser(RenderMode mode,
                                                    const notes::NoteParserArgs& args) {
    return lookup(RENDER_PARSERS, mode, args);
}

notes::Shape to_note_shape(model::Shape shape) {
    return {shape.rows, shape.columns};
}

}  // namespace tavri::parsers
