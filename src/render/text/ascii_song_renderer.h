#pragma once

#include <optional>
#include <string>

#include "model/modes.h"
#include "model/song.h"
#include "render/render_buffer.h"
#include "render/song_renderer.h"

// Writes a whole song back as song text in the notation of a text render mode (TAVRIASCII,
// ENGLISHASCII, JIANPUASCII, DOREMIASCII), so that it can be edited and read in again.
namespace tavri::render::text {

class AsciiSongRenderer : public SongRenderer {
public:
    // An absent locale is guessed, with a warning (see SongRenderer).
    explicit AsciiSongRenderer(std::optional<std::string> locale,
                               support::MessageSink messages = support::print);

    // One text buffer: the metadata lines; for pitch notations the tonic of their first
    // degree ("#$1=G", not for English, which writes the pitches of the song's key) or, when
    // the song's key is no English name, a caution that C was assumed, and the octave of the
    // first key; then one line per song line. Keys are named by the mode's note parser on the
    // grid of their own instrument.
    // Throws SongRendererError for a mode that is not a text mode.
    [[nodiscard]] std::optional<RenderBuffers> write_buffers(const model::Song& song,
                                                             model::RenderMode render_mode);
};

}  // namespace tavri::render::text
