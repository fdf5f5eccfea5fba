/*
 * Looks up, reads and writes files by path and turns paths into short text. A lookup first tests
 * the exact path; a misspelt name then leads to a walk of its folder, in which names are reduced
 * to keys and compared by edit distance, and the ranked listing uses the same walk and keys.
 * Reading goes from the opened stream through the size limit to the cutting into lines. Writing
 * must create, fill, flush, close and rename a temporary file in that order. Calls share no state
 * but a random generator per thread, though some results depend on the process's current folder
 * and HOME.
 */
#include "support/file_utils.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>

#include "support/unicode.h"

namespace tavri::support {
namespace fs = std::filesystem;
namespace unicode = support::unicode;

namespace {

// Names shorter than this accept a distance of 2 at most, longer ones 3.
constexpr std::size_t LONG_NAME_LENGTH = 10;
constexpr std::size_t SHORT_NAME_MAX_DISTANCE = 2;
constexpr std::size_t LONG_NAME_MAX_DISTANCE = 3;
// Both bounds are inclusive and count code points without the dot, so "md" and "midi" pass while
// "t" and "abcde" do not.
constexpr std::size_t MIN_EXTENSION_LENGTH = 2;
constexpr std::size_t MAX_EXTENSION_LENGTH = 4;

struct Accent {
    char32_t letter;
    char32_t base;
};
// Each entry swaps one code point for one other, so stripping accents never changes the length of
// a name in code points.
constexpr std::array<Accent, 22> ACCENTS{{
    {U'à', U'a'}, {U'á', U'a'}, {U'â', U'a'}, {U'ä', U'a'}, {U'é', U'e'}, {U'è', U'e'},
    {U'ê', U'e'}, {U'ë', U'e'}, {U'í', U'i'}, {U'ì', U'i'}, {U'î', U'i'}, {U'ï', U'i'},
    {U'ò', U'o'}, {U'ó', U'o'}, {U'ô', U'o'}, {U'ö', U'o'}, {U'ù', U'u'}, {U'ú', U'u'},
    {U'û', U'u'}, {U'ü', U'u'}, {U'ç', U'c'}, {U'ñ', U'n'},
}};

// Splits a file name at the dot of its extension. Leading dots never start an extension,
// so ".profile" and "..x" have none.
std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return {name, {}};
    }
    // True when nothing but dots stands before the last dot. ".profile" has its dot at 0 and its
    // first other character at 1; "..." finds no other character, and npos also compares as
    // greater.
    const bool only_dots_before = name.find_first_not_of('.') >= dot;
    if (only_dots_before) {
        return {name, {}};
    }
    // Both views point into the caller's text, which must outlive them. The extension keeps its
    // dot: "song.json.txt" gives "song.json" and ".txt", and "song." gives "song" and ".".
    return {name.substr(0, dot), name.substr(dot)};
}

// "song.json.txt" and "song.txt" both give "song", compared without accents or case.
std::string name_key(std::string_view file_name) {
    const std::string_view once = split_extension(file_name).first;
    const std::string_view twice = split_extension(once).first;
    // Accents go before the case is lowered, and the table holds lower-case letters only, so a
    // capital É is not reduced to "e".
    return unicode::to_lower(strip_accents(twice));
}

// Tries HOME, then the user database, then the current folder. An empty HOME counts as unset,
// since an empty path would not name a folder.
fs::path home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return fs::current_path();
}

// Absolute and lexically normal, without a trailing separator.
fs::path normal_absolute(const fs::path& path) {
    std::error_code error;
    fs::path result = fs::absolute(path, error).lexically_normal();
    // When the path cannot be made absolute, the result falls back to the given path in normal
    // form, so callers get a usable path without an exception.
    if (error) {
        result = path.lexically_normal();
    }
    // A normal path ending in a separator has no file name: "/a/b/" becomes "/a/b". The second
    // test leaves the root "/" alone, as it has nothing after its root.
    if (!result.has_filename() && result.has_relative_path()) {
        result = result.parent_path();
    }
    return result;
}

// Links are followed, so a link to a regular file counts. With the error code overload, a path the
// system refuses, such as one too long, gives false and does not throw.
bool is_existing_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Folders are listed top down: a folder's files come before anything in its sub-folders,
// and sub-folders are visited in listing order. Linked folders are not entered (no loops).
template <class Visit>
void walk_files(const fs::path& root, Visit&& visit) {
    // Used as a stack: the folder at the back is the next one listed.
    std::vector<fs::path> pending{root};
    while (!pending.empty()) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        std::vector<fs::path> sub_folders;
        // A folder that is missing or cannot be listed sets the error and adds nothing; the walk
        // goes on with the folders still pending.
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            std::error_code kind_error;
            // This test follows links, so a link to a folder ends up in this branch and is
            // dropped: neither entered nor visited as a file. What is not a folder goes to
            // `visit`, dangling links included.
            if (entries->is_directory(kind_error)) {
                if (!entries->is_symlink(kind_error)) {
                    sub_folders.push_back(entries->path());
                }
            } else {
                visit(entries->path());
            }
        }
        // Pushed in reverse so that the first one listed is on top. With sub-folders a and b, b is
        // pushed before a; a and all below it are then done before b.
        pending.insert(pending.end(), std::make_move_iterator(sub_folders.rbegin()),
                       std::make_move_iterator(sub_folders.rend()));
    }
}

// Appends from `input` until it ends or `content` holds more than `max_bytes`.
void read_more(std::istream& input, std::string& content, std::size_t max_bytes) {
    constexpr std::size_t CHUNK = 64U * 1024U;
    while (content.size() <= max_bytes && input) {
        // The loop condition keeps the size at or below the limit, so this subtraction cannot
        // wrap. With a limit of 10 and nothing read yet, 11 bytes are asked for.
        const std::size_t remaining = max_bytes - content.size();  // one more byte tells "more"
        // The comparison comes before the addition because the default limit is the largest
        // size_t, where remaining + 1 would wrap to 0.
        const std::size_t wanted = remaining >= CHUNK ? CHUNK : remaining + 1;
        const std::size_t start = content.size();
        content.resize(start + wanted);
        input.read(content.data() + start, static_cast<std::streamsize>(wanted));
        // Cuts off the part that a short read left unfilled. Such a read also sets the stream's
        // fail bit, which ends the loop.
        content.resize(start + static_cast<std::size_t>(input.gcount()));
    }
}

std::string read_all(const fs::path& path, const ReadLimit& limit) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        throw fs::filesystem_error("cannot open file", path,
                                   std::error_code(errno, std::generic_category()));
    }
    std::string content = read_bounded(stream, limit);
    // Reaching the end sets the eof and fail bits in normal use, so only the bad bit tells a real
    // read error from the end of the file.
    if (stream.bad()) {
        throw fs::filesystem_error("cannot read file", path,
                                   std::error_code(errno, std::generic_category()));
    }
    return content;
}

// Cuts after every line feed, keeping it; the last piece may lack one.
std::vector<std::string> cut_lines(std::string_view content) {
    std::vector<std::string> lines;
    // The pieces joined together give back the content exactly. "a\nb" gives "a\n" and "b", "a\n"
    // gives one piece with no empty one after it, and empty content gives none.
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        const std::size_t size = end == std::string_view::npos ? content.size() : end + 1;
        lines.emplace_back(content.substr(0, size));
        content.remove_prefix(size);
    }
    return lines;
}

std::string universal_newlines(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            result += text[i];
            continue;
        }
        result += '\n';
        // Skips the line feed of a "\r\n" pair, which has already been written as one "\n".
        // "\r\r\n" therefore gives two line ends, one for the lone "\r" and one for the pair.
        if (i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
    }
    return result;
}

// Hidden files named after the file they will become; tries before giving up on a folder where
// every name seems taken.
constexpr std::string_view TEMPORARY_NAME_CHARACTERS =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t TEMPORARY_SUFFIX_LENGTH = 6;
constexpr int TEMPORARY_NAME_TRIES = 100;
constexpr mode_t NEW_FILE_MODE = 0666;

[[nodiscard]] std::string system_reason(int error) {
    return std::generic_category().message(error);
}

// A file descriptor closed when it goes out of scope, unless handed over.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    // The source is left with -1, which the destructor ignores, so the descriptor is closed once
    // however often its owner moves.
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        // Also negative after close(), which gives up the number before the result is known: a
        // close that failed is not tried again here.
        if (m_fd >= 0) {
            static_cast<void>(::close(m_fd));
        }
    }
    [[nodiscard]] int get() const { return m_fd; }
    // Closes now; the errno of a failed close is the caller's to report.
    [[nodiscard]] bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

[[nodiscard]] fs::path temporary_sibling(const fs::path& path) {
    // One engine per thread, seeded on first use, so concurrent writers need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, TEMPORARY_NAME_CHARACTERS.size() - 1);
    std::string name = "." + path.filename().string() + ".";
    for (std::size_t i = 0; i < TEMPORARY_SUFFIX_LENGTH; ++i) {
        name.push_back(TEMPORARY_NAME_CHARACTERS[pick(generator)]);
    }
    // Staying in the same folder keeps both names on one file system, which rename needs. For a
    // bare file name the parent is empty and the result is again a bare name in the current
    // folder.
    return path.parent_path() / name;
}

// Owns the open descriptor but not the file's existence: destroying it closes the file without
// deleting it, so whoever gives up must unlink `path`.
struct TemporaryFile {
    Descriptor file;
    fs::path path;
};

// Creates a new hidden file beside `path`, never opening one that exists already.
[[nodiscard]] TemporaryFile create_temporary(const fs::path& path) {
    for (int attempt = 0; attempt < TEMPORARY_NAME_TRIES; ++attempt) {
        fs::path candidate = temporary_sibling(path);
        // O_EXCL makes creation fail with EEXIST when the name is taken, so checking and creating
        // are one step.
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NEW_FILE_MODE);
        if (fd >= 0) {
            return {Descriptor(fd), std::move(candidate)};
        }
        // Only a taken name is worth another try. Other errors, such as a missing folder, would
        // meet the next name too, and they are reported for the wanted path and not for the hidden
        // one.
        if (errno != EEXIST) {
            throw FileWriteError(path, system_reason(errno));
        }
    }
    throw FileWriteError(path, system_reason(EEXIST));
}

// Writes everything, going on after short writes and interruptions; errno tells a failure.
[[nodiscard]] bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // After a short write the rest goes round again: of 100 bytes with 60 written, 40 remain.
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

// The base class is built first, so the message is formatted while both arguments are still whole;
// only then are they moved into the members.
FileWriteError::FileWriteError(fs::path path, std::string reason)
    : std::runtime_error(fmt::format("{}: {}", path.string(), reason)),
      m_path(std::move(path)),
      m_reason(std::move(reason)) {}

void write_file_safely(const fs::path& path, std::string_view content) {
    TemporaryFile temporary = create_temporary(path);
    Descriptor& file = temporary.file;
    // The hidden file goes whatever fails after it was made.
    const auto fail = [&temporary, &path](int error) {
        static_cast<void>(::unlink(temporary.path.c_str()));
        throw FileWriteError(path, system_reason(error));
    };
    // The flush comes before the rename, so the name is not given to content that has yet to reach
    // the disk.
    if (!write_all(file.get(), content) || ::fsync(file.get()) != 0) {
        // Kept here because the close below may change errno.
        const int error = errno;
        static_cast<void>(file.close());
        fail(error);
    }
    // A close can still report a failed write, so it is checked before the old file is replaced.
    if (!file.close()) {
        fail(errno);
    }
    // Replaces the old file in one step: whoever opens `path` finds either the old content or the
    // new, never a part.
    if (::rename(temporary.path.c_str(), path.c_str()) != 0) {
        fail(errno);
    }
}

InputTooLargeError::InputTooLargeError(std::size_t max_bytes)
    : std::runtime_error(fmt::format("more than {} bytes", max_bytes)), m_max_bytes(max_bytes) {}

std::string read_bounded(std::istream& input, const ReadLimit& limit) {
    std::string content;
    read_more(input, content, limit.max_bytes);
    if (content.size() <= limit.max_bytes) {
        return content;
    }
    // The order matters: an empty function would throw if called, and a long limit no higher than
    // the short one allows nothing more. `allows_long` sees the max_bytes + 1 bytes read so far.
    if (!limit.allows_long || limit.max_long_bytes <= limit.max_bytes ||
        !limit.allows_long(content)) {
        throw InputTooLargeError(limit.max_bytes);
    }
    // Goes on from where the first read stopped. With limits 10 and 20, 11 bytes are held already
    // and at most 21 are held in the end.
    read_more(input, content, limit.max_long_bytes);
    if (content.size() > limit.max_long_bytes) {
        throw InputTooLargeError(limit.max_long_bytes);
    }
    return content;
}

FileNotFoundError::FileNotFoundError(const fs::path& absolute_path)
    : std::runtime_error(fmt::format("File does not exist: {}", absolute_path.string())) {}

std::string display_path(const fs::path& path) {
    const fs::path absolute = normal_absolute(path);
    // `absolute` below `base`, or absent when it lies elsewhere.
    const auto inside = [&absolute](const fs::path& base) -> std::optional<fs::path> {
        // Compared by path component, not by characters: "/h/project2/a" seen from "/h/project" is
        // "../project2/a", and its leading ".." marks it as outside. The base itself gives ".".
        const fs::path relative = absolute.lexically_relative(normal_absolute(base));
        if (relative.empty() || *relative.begin() == "..") {
            return std::nullopt;
        }
        return relative;
    };
    std::error_code error;
    const fs::path current = fs::current_path(error);
    // The current folder may have no path any more, for example after its removal; the home folder
    // is then tried next.
    if (!error) {
        if (const std::optional<fs::path> relative = inside(current)) {
            return relative->string();
        }
    }
    if (const std::optional<fs::path> relative = inside(home_folder())) {
        return *relative == "." ? std::string("~") : "~/" + relative->string();
    }
    return absolute.string();
}

FileLookup file_status(const fs::path& file_path) {
    if (is_existing_file(file_path)) {
        return {file_path, FileStatus::FOUND};
    }
    const std::string name = file_path.filename().string();
    std::string_view extension = split_extension(name).second;
    const std::size_t first = extension.find_first_not_of('.');
    extension = first == std::string_view::npos ? std::string_view{} : extension.substr(first);
    // For an empty extension find_last_not_of gives npos, and npos + 1 wraps to 0, so the cut
    // stays empty.
    extension = extension.substr(0, extension.find_last_not_of('.') + 1);

    const std::size_t length = unicode::length(extension);
    // The emptiness test keeps decode_first from being called without a character. In "A1 B1. C2"
    // the extension " C2" has an accepted length, and only its leading blank marks it as song
    // text.
    const bool starts_blank =
        !extension.empty() && unicode::is_blank(unicode::decode_first(extension).code_point);
    if (starts_blank || length < MIN_EXTENSION_LENGTH || length > MAX_EXTENSION_LENGTH) {
        return {file_path, FileStatus::NOT_A_FILE};
    }
    if (std::optional<fs::path> closest = closest_file(file_path)) {
        return {std::move(*closest), FileStatus::FOUND};
    }
    return {file_path, FileStatus::MISSING};
}

FileLines read_file(const fs::path& file_path, const ReadLimit& limit) {
    // Checked before opening so that a missing file and a folder both end in FileNotFoundError and
    // not in a general I/O error.
    if (!is_existing_file(file_path)) {
        throw FileNotFoundError(normal_absolute(file_path));
    }
    const std::string name = file_path.filename().string();
    const std::string_view extension = split_extension(name).second;
    const bool binary =
        !extension.empty() && std::ranges::find(BINARY_EXT, extension) != BINARY_EXT.end();
    return file_lines(read_all(file_path, limit), binary ? ContentKind::BYTES : ContentKind::TEXT);
}

FileLines file_lines(std::string_view content, ContentKind kind) {
    if (kind == ContentKind::BYTES) {
        return {cut_lines(content), kind};
    }
    // Invalid bytes must go first: in "\r\xff\n" dropping the middle byte leaves one "\r\n" pair
    // and so one line end, while the other order would make two.
    return {cut_lines(universal_newlines(unicode::drop_invalid(content))), kind};
}

std::optional<fs::path> closest_file(const fs::path& file_path) {
    const fs::path folder = file_path.parent_path();
    // A bare name is not searched for, not even in the current folder.
    if (folder.empty()) {
        return std::nullopt;
    }
    const std::string wanted_name = file_path.filename().string();
    const std::string wanted_key = name_key(wanted_name);
    // The length counts the whole name with its extension, while the distance compares keys
    // without it. "abcdxyz.md" has 10 code points and allows 2; "abcdxyz.mid" has 11 and allows 3.
    const std::size_t max_distance = unicode::length(wanted_name) > LONG_NAME_LENGTH
                                         ? LONG_NAME_MAX_DISTANCE
                                         : SHORT_NAME_MAX_DISTANCE;

    std::optional<fs::path> best;
    // Starting one above the maximum lets the strict comparison below accept a distance equal to
    // it, and keeps the first of several equally near files.
    std::size_t best_distance = max_distance + 1;
    walk_files(folder, [&](const fs::path& candidate) {
        const std::size_t distance =
            edit_distance(name_key(candidate.filename().string()), wanted_key);
        if (distance < best_distance) {
            best_distance = distance;
            best = candidate;
        }
    });
    return best;
}

NearestFiles nearest_files(const fs::path& folder, std::string_view wanted_name,
                           std::size_t max_count) {
    const std::string wanted_key = name_key(wanted_name);
    std::vector<std::pair<std::size_t, fs::path>> ranked;
    walk_files(folder, [&](const fs::path& candidate) {
        const std::string name = candidate.filename().string();
        if (name.starts_with('.')) {
            return;
        }
        ranked.emplace_back(edit_distance(name_key(name), wanted_key),
                            candidate.lexically_relative(folder));
    });
    // Bounded by the number of files because partial_sort needs its middle inside the range. Only
    // these first entries get ordered; pairs compare by distance, then by path.
    const std::size_t kept = std::min(max_count, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept),
                      ranked.end());
    NearestFiles files{.nearest = {}, .total = ranked.size()};
    for (std::size_t i = 0; i < kept; ++i) {
        files.nearest.push_back(std::move(ranked[i].second));
    }
    return files;
}

std::string strip_accents(std::string_view text) {
    std::u32string letters = unicode::to_u32(text);
    for (char32_t& letter : letters) {
        const auto* accent = std::find_if(ACCENTS.begin(), ACCENTS.end(),
                                          [letter](const Accent& a) { return a.letter == letter; });
        if (accent != ACCENTS.end()) {
            letter = accent->base;
        }
    }
    return unicode::to_utf8(letters);
}

std::size_t edit_distance(std::string_view s, std::string_view t) {
    // Decoding first makes "é" against "e" one edit, though "é" takes two bytes in UTF-8.
    return levenshtein(unicode::to_u32(s), unicode::to_u32(t));
}

std::size_t levenshtein(std::u32string_view s, std::u32string_view t) {
    // Two rows over the shorter text keep memory linear in it.
    if (s.size() < t.size()) {
        std::swap(s, t);
    }
    std::vector<std::size_t> previous(t.size() + 1);
    std::vector<std::size_t> current(t.size() + 1);
    // `previous` holds the distances from the part of `s` handled so far to each prefix of `t`.
    // Before any of `s`, reaching j code points takes j insertions.
    for (std::size_t j = 0; j <= t.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= s.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= t.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (s[i - 1] == t[j - 1] ? 0 : 1);
            // The cheapest of deleting, inserting and substituting. For "ab" and "b" the rows go
            // from {0, 1} to {1, 1} to {2, 1}, which gives distance 1.
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    // The last swap put the finished row here. With two empty texts the loop never runs and the
    // first row already holds 0.
    return previous[t.size()];
}

}  // namespace tavri::support
