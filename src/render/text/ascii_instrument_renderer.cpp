#include "render/text/ascii_instrument_renderer.h"

#include <charconv>

#include "model/constants.h"
#include "model/element_dispatch.h"

namespace tavri::render::text {

using model::constants::DELIMITERS;

AsciiInstrumentRenderer::AsciiInstrumentRenderer(std::optional<std::string> locale,
                                                 const support::MessageSink& messages)
    : InstrumentRenderer(std::move(locale), messages) {}

std::string AsciiInstrumentRenderer::render(const model::LineElement& element,
                                            const notation::NoteParser& note_parser) {
    return model::render_element(*this, element, note_parser);
}

std::string AsciiInstrumentRenderer::render_harp(const model::Harp& harp,
                                                 const notation::NoteParser& note_parser) {
    if (harp.get_is_broken()) {
        return std::string(DELIMITERS.broken_harp);
    }
    if (harp.get_is_silent()) {
        return std::string(DELIMITERS.pause);
    }
    // A chord (frame 0) is glued names; each chord of a quick run (frames 1 and up) is
    // followed by the quaver delimiter, and the last one is cut. Frames holding only pauses
    // are not highlighted frames, so a rest inside a run is not written.
    std::string text;
    bool ends_with_delimiter = false;
    for (int frame : harp.get_highlighted_frames()) {
        for (const model::Coord& coord : harp.get_highlighted_coords(frame)) {
            text += note_parser.get_note_from_coord(coord);
        }
        ends_with_delimiter = frame > 0;
        if (ends_with_delimiter) {
            text += DELIMITERS.quaver;
        }
    }
    if (ends_with_delimiter) {
        text.resize(text.size() - DELIMITERS.quaver.size());
    }
    return text;
}

std::string AsciiInstrumentRenderer::render_voice(const model::Voice& voice,
                                                  const notation::NoteParser& /*note_parser*/) {
    return std::string(DELIMITERS.lyric) +
           render_markdown(voice.get_lyric(), voice.get_emphasis().value_or(""));
}

std::string AsciiInstrumentRenderer::render_ruler(const model::Ruler& ruler,
                                                  const notation::NoteParser& /*note_parser*/) {
    return ruler.get_code().value_or("") + render_markdown(ruler.get_text(), ruler.get_emphasis());
}

std::string AsciiInstrumentRenderer::render_layer(const model::Layer& layer,
                                                  const notation::NoteParser& note_parser) {
    return render_ruler(layer, note_parser);
}

std::string AsciiInstrumentRenderer::render_markdown(std::string_view text,
                                                     std::string_view emphasis) {
    if (emphasis == "i") {
        return "*" + std::string(text) + "*";
    }
    if (emphasis == "b") {
        return "**" + std::string(text) + "**";
    }
    if (emphasis.starts_with('h')) {
        int level = 0;
        const auto digits = emphasis.substr(1);
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), level);
        if (error == std::errc() && end == digits.data() + digits.size() && level > 0) {
            // "## Chorus": the marks, a blank, the heading (the blank is read back as none).
            return std::string(static_cast<std::size_t>(level), '#') + " " + std::string(text);
        }
    }
    return std::string(text);
}

}  // namespace tavri::render::text
