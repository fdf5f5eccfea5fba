#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/modes.h"
#include "model/song.h"
#include "render/render_buffer.h"
#include "support/output.h"

// The base of every song renderer, and the one place that turns render buffers into files.
// A derived song renderer adds its own write_buffers(song, options...) returning
// std::optional<RenderBuffers>; the formats differ in their options, so that operation is not
// virtual here. render/render_song.h chooses the renderer by RenderMode.
namespace tavri::render {

class SongRenderer {
public:
    // An absent locale is replaced by the guessed system locale, and a warning saying so goes
    // to `messages`, where every later warning of the renderer goes too.
    explicit SongRenderer(std::optional<std::string> locale,
                          support::MessageSink messages = support::print);
    virtual ~SongRenderer() = default;

    [[nodiscard]] const std::string& get_locale() const { return m_locale; }
    [[nodiscard]] const support::MessageSink& get_messages() const { return m_messages; }
    // How messages name the song (the file as the user gave it); its title when empty.
    void set_song_name(std::string name) { m_song_name = std::move(name); }

    // The paths of `num_files` output files: none for 0; `dir_out`/<title><extension> for
    // one; `dir_out`/<title><n><extension>, n counted from 0 and not padded, for several.
    // The extension is the render mode's file-name suffix. The title is used as one path
    // component: a title holding a path separator throws SongRendererError.
    [[nodiscard]] std::vector<std::filesystem::path> build_file_paths(
        std::string_view song_title, model::RenderMode render_mode, std::size_t num_files,
        const std::filesystem::path& dir_out) const;
    // The same with the file-name suffix given (".pdf").
    [[nodiscard]] std::vector<std::filesystem::path> build_file_paths(
        std::string_view song_title, std::string_view extension, std::size_t num_files,
        const std::filesystem::path& dir_out) const;

    // Writes each buffer to its path from build_file_paths and returns the paths written, in
    // buffer order. The folder of a path is created when missing (one level, not its
    // parents). Text is written as UTF-8 with undecodable bytes dropped and line feeds as the
    // platform's line end; bytes are written unchanged. Each file is written whole into a hidden
    // file beside it and then renamed over it (support::write_file_safely), so that a failed
    // write leaves the earlier file of that name as it was. An
    // absent buffer is skipped and its path left out of the result. A failure to create a
    // folder throws std::filesystem::filesystem_error; a failure to write a file throws
    // SongRendererError naming the file and the system's reason. Files written before a
    // failure stay.
    std::vector<std::filesystem::path> write_buffers_to_files(
        std::string_view song_title, model::RenderMode render_mode,
        const std::vector<std::optional<RenderBuffer>>& buffers,
        const std::filesystem::path& dir_out) const;
    std::vector<std::filesystem::path> write_buffers_to_files(
        std::string_view song_title, model::RenderMode render_mode, const RenderBuffers& buffers,
        const std::filesystem::path& dir_out) const;
    // The same with the file-name suffix given (".pdf").
    std::vector<std::filesystem::path> write_buffers_to_files(
        std::string_view song_title, std::string_view extension, const RenderBuffers& buffers,
        const std::filesystem::path& dir_out) const;
    // A single buffer counts as a list of one.
    std::vector<std::filesystem::path> write_buffers_to_files(
        std::string_view song_title, model::RenderMode render_mode, const RenderBuffer& buffer,
        const std::filesystem::path& dir_out) const;

protected:
    // Tells that the `format` sheet of `song` stops at the page limit `max_pages` with
    // `lines_drawn` of its lines.
    void tell_pages_cut(const model::Song& song, std::string_view format, std::size_t max_pages,
                        std::size_t lines_drawn) const;

private:
    std::vector<std::filesystem::path> write_buffer_list(
        std::string_view song_title, std::string_view extension,
        const std::vector<const RenderBuffer*>& buffers,
        const std::filesystem::path& dir_out) const;

    support::MessageSink m_messages;
    std::string m_locale;
    std::string m_song_name;
};

}  // namespace tavri::render
