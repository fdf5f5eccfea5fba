#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// What a song renderer hands back: one in-memory buffer per output file. A text buffer
// holds UTF-8 text (HTML, SVG, JSON, transcriptions); a byte buffer holds a binary file
// (PNG, MIDI) unchanged.
namespace tavri::render {

struct TextBuffer {
    std::string text;
    bool operator==(const TextBuffer&) const = default;
};

struct ByteBuffer {
    std::vector<std::uint8_t> bytes;
    bool operator==(const ByteBuffer&) const = default;
};

using RenderBuffer = std::variant<TextBuffer, ByteBuffer>;
// The buffers of one rendering, in file order (pages of SVG and PNG in page order).
using RenderBuffers = std::vector<RenderBuffer>;

[[nodiscard]] inline bool is_text(const RenderBuffer& buffer) {
    return std::holds_alternative<TextBuffer>(buffer);
}

}  // namespace tavri::render
