#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/modes.h"
#include "model/song.h"
#include "render/render_buffer.h"

// The result of rendering one song in every chosen format: the song's metadata and, per
// render mode in the order the modes were added, the buffers rendered for it. Front ends get
// it as the answer to the song dialogue; the console also writes its buffers to files named
// after get_sanitized_song_filename().
namespace tavri::maker {

// A text made a file-name stem: without the characters that file names cannot hold, invisible
// characters (controls, bidirectional overrides, zero-width characters) and leading dots, so
// the file is never hidden; blank runs turned into "_"; cut to MAX_FILENAME_LENGTH characters.
// The empty text when nothing but "_" remains.
[[nodiscard]] std::string sanitized_file_stem(std::string_view text);

class SongBundle {
public:
    // Metadata key ("title", "artist", "transcript", "song_key") to value, in insertion order.
    using Meta = std::vector<std::pair<std::string, std::string>>;
    using Render = std::pair<model::RenderMode, render::RenderBuffers>;
    // Renders in the order their modes were first added.
    using Renders = std::vector<Render>;

    SongBundle() = default;

    // Keeps the value of every entry of a song's metadata under its key, merging into the
    // metadata already held.
    void set_meta(const model::SongMeta& song_meta);
    // Sets one metadata value, replacing an earlier value of the key in its place.
    void set_meta_value(std::string_view key, std::string value);
    [[nodiscard]] const Meta& get_meta() const { return m_meta; }

    // Stores the buffers of a render mode; they replace an earlier render of that mode, which
    // keeps its place in the order. Throws MusicSheetMakerError for a value that is not a
    // RenderMode. Returns the buffers as stored.
    const render::RenderBuffers& add_render(model::RenderMode render_mode,
                                            render::RenderBuffers buffers);
    void add_render(model::RenderMode render_mode, render::RenderBuffer buffer);

    // All renders, in bundle order.
    [[nodiscard]] const Renders& get_renders() const { return m_renders; }
    // The renders whose modes are among the given ones, in bundle order; all of them when the
    // list is empty.
    [[nodiscard]] Renders get_renders(const std::vector<model::RenderMode>& render_modes) const;
    [[nodiscard]] Renders get_renders(model::RenderMode render_mode) const;

    // The buffers of the mode; an empty list when the mode was not rendered.
    [[nodiscard]] const render::RenderBuffers& get_buffers(model::RenderMode render_mode) const;

    // Number of render modes held.
    [[nodiscard]] std::size_t size() const { return m_renders.size(); }
    // (number of render modes, total number of buffers).
    [[nodiscard]] std::pair<std::size_t, std::size_t> get_size() const;
    // "<SongBundle, {n} render modes, {m} buffers total>".
    [[nodiscard]] std::string debug_string() const;

    // The stem of the output file names: sanitized_file_stem("<artist>__<title>"). The empty
    // text when the artist or the title is not known.
    [[nodiscard]] std::string get_sanitized_song_filename() const;

private:
    [[nodiscard]] const std::string* find_meta(std::string_view key) const;

    Meta m_meta;
    Renders m_renders;
};

}  // namespace tavri::maker
