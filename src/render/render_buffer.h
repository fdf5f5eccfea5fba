#pragma once

#include <vector>

#include "model/song_render.h"

// What a song renderer hands back: one in-memory buffer per output file. A text buffer
// holds UTF-8 text (HTML, SVG, JSON, transcriptions); a byte buffer holds a binary file
// (PNG, MIDI) unchanged. The types are the song model's, so that Song::render and the
// renderers speak of the same buffers.
namespace tavri::render {

using model::ByteBuffer;
using model::RenderBuffer;
using model::TextBuffer;
// The buffers of one rendering, in file order (pages of SVG and PNG in page order).
using RenderBuffers = std::vector<RenderBuffer>;

[[nodiscard]] inline bool is_text(const RenderBuffer& buffer) {
    return std::holds_alternative<TextBuffer>(buffer);
}

}  // namespace tavri::render
