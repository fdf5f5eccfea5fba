#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/modes.h"

// How a song reaches its renderers. The model knows no output format: each format's song
// renderer is installed here, once, by the rendering code at start-up, and Song::render
// looks it up by RenderMode.
namespace tavri::model {

class Song;

// One output file's content, in memory.
struct TextBuffer {
    std::string text;
    bool operator==(const TextBuffer&) const = default;
};
struct ByteBuffer {
    std::vector<std::uint8_t> bytes;
    bool operator==(const ByteBuffer&) const = default;
};
using RenderBuffer = std::variant<TextBuffer, ByteBuffer>;

// Settings of one rendering; absent values take the renderer's defaults (16/9 pages, the
// default theme, the touch grid, the default tempo).
struct RenderOptions {
    std::optional<AspectRatio> aspect_ratio;
    std::optional<std::string> theme;
    std::optional<GamepadLayout> gamepad;
    CSSMode css_mode = CSSMode::EMBED;
    std::optional<double> tempo;
};

// Renders a whole song in one format: one buffer per output file, or absent for nothing.
// It may rewrite the running index of the song's elements.
using SongRenderFunction = std::function<std::optional<std::vector<RenderBuffer>>(
    Song&, RenderMode, const RenderOptions&)>;

// Installs (or replaces) the song renderer of a format; an empty function removes it.
void set_song_renderer(RenderMode mode, SongRenderFunction renderer);
// The installed renderer of a format; absent when there is none.
[[nodiscard]] const SongRenderFunction* find_song_renderer(RenderMode mode);

}  // namespace tavri::model
