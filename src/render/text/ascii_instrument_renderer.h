#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/instruments.h"
#include "model/line_element.h"
#include "model/sheet_layout.h"
#include "notation/note_parser.h"
#include "render/instrument_renderer.h"

// Writes one element of a song line back as song text, naming keys with a note parser.
namespace tavri::render::text {

class AsciiInstrumentRenderer : public InstrumentRenderer {
public:
    explicit AsciiInstrumentRenderer(std::optional<std::string> locale,
                                     const support::MessageSink& messages = support::print);

    // The text of a harp or drum, a lyric, a rule or a layer mark (without its repeat count).
    [[nodiscard]] std::string render(const model::LineElement& element,
                                     const notation::NoteParser& note_parser);

    // "X" when broken, "." when silent; otherwise each highlighted frame's key names glued in
    // (row, column) order, the frames of a quick run joined by "-".
    [[nodiscard]] std::string render_harp(const model::Harp& harp,
                                          const notation::NoteParser& note_parser);
    // "#" and the lyric with its emphasis marks.
    [[nodiscard]] std::string render_voice(const model::Voice& voice,
                                           const notation::NoteParser& note_parser);
    // The code ("--", "__", "==") and the text with its emphasis marks.
    [[nodiscard]] std::string render_ruler(const model::Ruler& ruler,
                                           const notation::NoteParser& note_parser);
    [[nodiscard]] std::string render_layer(const model::Layer& layer,
                                           const notation::NoteParser& note_parser);

private:
    // "h<n>": n "#" before the text; "i": "*" around it; "b": "**" around it; else bare.
    [[nodiscard]] static std::string render_markdown(std::string_view text,
                                                     std::string_view emphasis);
};

}  // namespace tavri::render::text
