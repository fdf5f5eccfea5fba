/*
 * Turns a song's render buffers into named files and sends the renderer's warnings to its message
 * sink. The public write overloads reduce their input to a list of pointers, where null stands for
 * an absent buffer, and end in write_buffer_list. That builds the paths of the whole list first,
 * creates a missing folder, and hands each present buffer to write_file, which encodes text and
 * leaves bytes alone. The locale settled at construction words both the write errors and the
 * page-limit warning.
 */
#include "render/song_renderer.h"

#include <fmt/format.h>

#include "lang/lang.h"
#include "render/song_renderer_error.h"
#include "support/file_utils.h"
#include "support/output.h"
#include "support/unicode.h"

namespace tavri::render {
namespace {

#ifdef _WIN32
constexpr std::string_view LINE_END = "\r\n";
#else
constexpr std::string_view LINE_END = "\n";
#endif

// Undecodable bytes go first, so the line-end pass works on valid text. Where LINE_END is a lone
// line feed, that text is already the result; otherwise it is copied and "a\nb" (3 bytes) becomes
// "a\r\nb" (4). Walking single bytes is enough, because in UTF-8 the line feed byte never occurs
// inside a longer character.
std::string encode_text(std::string_view text) {
    std::string valid = support::unicode::drop_invalid(text);
    if constexpr (LINE_END == "\n") {
        return valid;
    }
    std::string out;
    out.reserve(valid.size());
    for (char c : valid) {
        if (c == '\n') {
            out.append(LINE_END);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void write_file(const std::filesystem::path& path, const RenderBuffer& buffer,
                std::string_view locale) {
    try {
        if (const auto* text = std::get_if<TextBuffer>(&buffer)) {
            support::write_file_safely(path, encode_text(text->text));
        } else {
            const auto& bytes = std::get<ByteBuffer>(buffer).bytes;
            // The length comes from the vector and not from a terminator, so zero bytes within the
            // data are written as well.
            support::write_file_safely(
                path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
    } catch (const support::FileWriteError& error) {
        // Rethrown as a kind of SongRendererError, so that callers need not know the support
        // library's error type. Other exceptions pass through unchanged.
        throw OutputFileError(lang::get_filled_string(
            "output_files/write_failed", locale,
            {{"file", support::display_path(error.path())}, {"reason", error.reason()}}));
    }
}

}  // namespace

// The members are initialised in the order of their declaration, m_messages before m_locale. The
// locale guess depends on that, since it already warns through m_messages.
SongRenderer::SongRenderer(std::optional<std::string> locale, support::MessageSink messages)
    : m_messages(std::move(messages)),
      m_locale(lang::given_or_guessed_locale(std::move(locale), m_messages)) {}

std::vector<std::filesystem::path> SongRenderer::build_file_paths(
    std::string_view song_title, model::RenderMode render_mode, std::size_t num_files,
    const std::filesystem::path& dir_out) const {
    return build_file_paths(song_title, model::get_extension(render_mode), num_files, dir_out);
}

std::vector<std::filesystem::path> SongRenderer::build_file_paths(
    std::string_view song_title, std::string_view extension, std::size_t num_files,
    const std::filesystem::path& dir_out) const {
    // The title names files inside dir_out and nowhere else.
    if (song_title.find_first_of("/\\") != std::string_view::npos ||
        song_title.find('\0') != std::string_view::npos) {
        throw SongRendererError(fmt::format("Invalid song file name: {}", song_title));
    }
    // The suffix is later appended as plain text, not set as a path extension: it may be
    // "_english.txt", and a title such as "a.b" has to keep its ".b".
    const std::string base = (dir_out / std::string(song_title)).string();
    std::vector<std::filesystem::path> paths;
    if (num_files == 1) {
        paths.emplace_back(fmt::format("{}{}", base, extension));
        return paths;
    }
    // Zero files also arrive here; the loop then does not run and the result is empty.
    paths.reserve(num_files);
    for (std::size_t i = 0; i < num_files; ++i) {
        paths.emplace_back(fmt::format("{}{}{}", base, i, extension));
    }
    return paths;
}

std::vector<std::filesystem::path> SongRenderer::write_buffers_to_files(
    std::string_view song_title, model::RenderMode render_mode,
    const std::vector<std::optional<RenderBuffer>>& buffers,
    const std::filesystem::path& dir_out) const {
    std::vector<const RenderBuffer*> pointers;
    pointers.reserve(buffers.size());
    for (const auto& buffer : buffers) {
        // The pointer refers into the caller's vector, which outlives the call. Null keeps the
        // place of an absent buffer, so the later ones keep their numbers.
        pointers.push_back(buffer ? &*buffer : nullptr);
    }
    return write_buffer_list(song_title, model::get_extension(render_mode), pointers, dir_out);
}

std::vector<std::filesystem::path> SongRenderer::write_buffers_to_files(
    std::string_view song_title, model::RenderMode render_mode, const RenderBuffers& buffers,
    const std::filesystem::path& dir_out) const {
    return write_buffers_to_files(song_title, model::get_extension(render_mode), buffers, dir_out);
}

std::vector<std::filesystem::path> SongRenderer::write_buffers_to_files(
    std::string_view song_title, model::RenderMode render_mode, const RenderBuffer& buffer,
    const std::filesystem::path& dir_out) const {
    return write_buffer_list(song_title, model::get_extension(render_mode), {&buffer}, dir_out);
}

std::vector<std::filesystem::path> SongRenderer::write_buffers_to_files(
    std::string_view song_title, std::string_view extension, const RenderBuffers& buffers,
    const std::filesystem::path& dir_out) const {
    std::vector<const RenderBuffer*> pointers;
    pointers.reserve(buffers.size());
    for (const auto& buffer : buffers) {
        pointers.push_back(&buffer);
    }
    return write_buffer_list(song_title, extension, pointers, dir_out);
}

std::vector<std::filesystem::path> SongRenderer::write_buffer_list(
    std::string_view song_title, std::string_view extension,
    const std::vector<const RenderBuffer*>& buffers, const std::filesystem::path& dir_out) const {
    // Absent buffers count towards the number of paths: with the middle one of three missing,
    // files 0 and 2 are written. A refused title throws here, before any folder or file is
    // touched.
    const auto paths = build_file_paths(song_title, extension, buffers.size(), dir_out);
    std::vector<std::filesystem::path> written;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        if (buffers[i] == nullptr) {
            continue;
        }
        const auto folder = paths[i].parent_path();
        // The parent is empty when dir_out is empty; the file then goes to the current directory
        // and there is nothing to create.
        if (!folder.empty() && !std::filesystem::exists(folder)) {
            std::filesystem::create_directory(folder);
        }
        write_file(paths[i], *buffers[i], m_locale);
        written.push_back(paths[i]);
    }
    return written;
}

void SongRenderer::tell_pages_cut(const model::Song& song, std::string_view format,
                                  std::size_t max_pages, std::size_t lines_drawn) const {
    m_messages(
        lang::get_filled_string("output_files/pages_cut", m_locale,
                                {{"song", m_song_name.empty() ? song.get_title() : m_song_name},
                                 {"format", std::string(format)},
                                 {"max_pages", std::to_string(max_pages)},
                                 {"lines_drawn", std::to_string(lines_drawn)},
                                 {"num_lines", std::to_string(song.get_num_lines())}}) +
        "\n");
}

}  // namespace tavri::render
