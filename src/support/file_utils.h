#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <istream>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/content_kind.h"

// Helpers for the song files a user names at the console: is an answer a file name, which
// file did a misspelt name mean, how to read a song file, how to print a path briefly; and the
// one way output files are written.
namespace tavri::support {

// Song files with these extensions (case included) are read as bytes.
inline constexpr std::array<std::string_view, 3> BINARY_EXT{".mid", ".midi", ".bin"};

// Raised by read_file when the file is not there.
class FileNotFoundError : public std::runtime_error {
public:
    explicit FileNotFoundError(const std::filesystem::path& absolute_path);
};

// Raised by read_bounded and read_file when the content goes on past its limit; what() is
// "more than {max_bytes} bytes".
class InputTooLargeError : public std::runtime_error {
public:
    explicit InputTooLargeError(std::size_t max_bytes);
    [[nodiscard]] std::size_t max_bytes() const { return m_max_bytes; }

private:
    std::size_t m_max_bytes;
};

// How much of a file or stream is read. Content longer than `max_bytes` is refused, unless its
// first `max_bytes` + 1 bytes satisfy `allows_long`: then it may go on up to `max_long_bytes`.
// Nothing past the limit is ever read, whatever the size of the source.
struct ReadLimit {
    std::size_t max_bytes = std::numeric_limits<std::size_t>::max();
    std::size_t max_long_bytes = 0;
    std::function<bool(std::string_view)> allows_long;
};

// Reads `input` to its end within `limit`; throws InputTooLargeError naming the limit that was
// passed (max_long_bytes for long content). A failed read ends the content: the caller checks
// the stream's state.
[[nodiscard]] std::string read_bounded(std::istream& input, const ReadLimit& limit);

// Raised by write_file_safely: the file that could not be written and the system's reason.
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(std::filesystem::path path, std::string reason);
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    [[nodiscard]] const std::string& reason() const { return m_reason; }

private:
    std::filesystem::path m_path;
    std::string m_reason;
};

// Writes `content` to `path` whole or not at all: into a new hidden file of the same folder
// (".<name>.XXXXXX", created exclusively, so never another file's), flushed to the disk, then
// renamed over `path`. On failure the file that was at `path` is left as it was, the hidden
// file is removed, and FileWriteError names `path` and the system's reason. The folder must
// exist. The new file gets the permissions of a newly created file (0666 less the umask).
void write_file_safely(const std::filesystem::path& path, std::string_view content);

// What an answer to "notes or file name?" turned out to be.
enum class FileStatus : int {
    NOT_A_FILE = 0,  // no file-like extension: song text
    FOUND = 1,       // an existing file, possibly after correcting a misspelt name
    MISSING = -1,    // looks like a file name, but neither it nor a close name exists
};

struct FileLookup {
    std::filesystem::path path;  // the corrected path when a close name was found
    FileStatus status;
};

// Lines of a file, each ending with its line feed except possibly the last.
struct FileLines {
    std::vector<std::string> lines;
    ContentKind kind;  // BYTES: raw bytes; TEXT: valid UTF-8 with line ends made "\n"
};

// Cuts a file's content into lines the way read_file does: BYTES as they are, TEXT with
// undecodable bytes dropped and every line end ("\r\n", "\r") made "\n".
[[nodiscard]] FileLines file_lines(std::string_view content, ContentKind kind);

// A path as a user can type it where they stand: relative to the current folder when inside
// it ("." for the folder itself), else "~/..." when inside the home folder, else absolute.
// Forms are lexical, links are not resolved.
[[nodiscard]] std::string display_path(const std::filesystem::path& path);

// Classifies an answer that may name a file. Never throws: an answer too long or too odd to
// be a path is simply not an existing file.
[[nodiscard]] FileLookup file_status(const std::filesystem::path& file_path);

// Reads a file as byte lines when its extension is in BINARY_EXT, as text lines otherwise
// (undecodable bytes dropped), within `limit` (see read_bounded). Throws FileNotFoundError when
// the file does not exist, InputTooLargeError when it passes the limit; other I/O failures
// throw std::filesystem::filesystem_error.
[[nodiscard]] FileLines read_file(const std::filesystem::path& file_path,
                                  const ReadLimit& limit = {});

// The file below the folder of `file_path` (sub-folders included) whose name, without its
// last two extensions, accents and case, is nearest to that of `file_path`; absent when none
// is near enough or `file_path` has no folder part.
[[nodiscard]] std::optional<std::filesystem::path> closest_file(
    const std::filesystem::path& file_path);

// The files below `folder` (sub-folders included, hidden files left out), as paths relative to
// it, nearest first to `wanted_name` the way closest_file compares names, then in name order:
// at most `max_count` of them, and how many there are in all. Empty for a missing folder.
struct NearestFiles {
    std::vector<std::filesystem::path> nearest;
    std::size_t total = 0;
};
[[nodiscard]] NearestFiles nearest_files(const std::filesystem::path& folder,
                                         std::string_view wanted_name, std::size_t max_count);

// Replaces the common lower-case accented Latin letters by their base letter.
[[nodiscard]] std::string strip_accents(std::string_view text);

// Levenshtein distance in code points; time O(|s|·|t|), memory O(min(|s|, |t|)).
[[nodiscard]] std::size_t edit_distance(std::string_view s, std::string_view t);
[[nodiscard]] std::size_t levenshtein(std::u32string_view s, std::u32string_view t);

}  // namespace tavri::support
