#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/constants.h"
#include "model/modes.h"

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

// Settings of one rendering; absent values take the renderer's defaults (16/9 pages, the
// default theme, the touch grid, the default tempo).
struct RenderSettings {
    std::optional<model::AspectRatio> aspect_ratio;
    std::optional<std::string> theme;
    std::optional<model::GamepadLayout> gamepad;
    model::CSSMode css_mode = model::CSSMode::EMBED;
    std::optional<double> tempo;
    // Most SVG or PNG pages; 0 for no limit. A song cut short says so on its last page.
    std::size_t max_pages = static_cast<std::size_t>(model::constants::MAX_NUM_FILES);
    // How messages name the song (the file as the user gave it); its title when empty.
    std::string song_name{};
};

}  // namespace tavri::render
