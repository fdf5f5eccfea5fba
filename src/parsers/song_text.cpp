/*
 * Cleans and cuts song lines held as UTF-8, working on byte offsets and decoding one character at
 * a time wherever blanks or word characters matter. The skip helpers return the offset where a run
 * ends and the larger scans go on from there, so they move only forward.
 * SongSplitter::sanitize_line chains the clean-up steps and joins brackets last, once blank runs
 * are collapsed. No state is kept between calls; strip_one_blank returns a view into its input,
 * while the other clean-up steps build a new string.
 */
#include "parsers/song_text.h"

#include <charconv>

#include "support/unicode.h"

namespace tavri::parsers::song_text {

namespace unicode = support::unicode;

namespace {

// `pos` must not exceed the size of the text, or substr throws; callers compare it with the size
// first.
[[nodiscard]] unicode::Decoded decode_at(std::string_view text, std::size_t pos) {
    return unicode::decode_first(text.substr(pos));
}

[[nodiscard]] bool is_opening(char c) {
    return c == '(' || c == '[';
}

// The two kinds of bracket need not match: join_bracket_chords takes "(A1]" as a closed group and
// yields "A1".
[[nodiscard]] bool is_closing(char c) {
    return c == ')' || c == ']';
}

// End of the run of word and blank characters starting at `pos`.
[[nodiscard]] std::size_t skip_words_and_blanks(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const auto decoded = decode_at(text, pos);
        if (!unicode::is_word(decoded.code_point) && !unicode::is_blank(decoded.code_point)) {
            break;
        }
        pos += decoded.size;
    }
    return pos;
}

void append_without_blanks(std::string& out, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto decoded = decode_at(text, pos);
        if (!unicode::is_blank(decoded.code_point)) {
            out.append(text.substr(pos, decoded.size));
        }
        pos += decoded.size;
    }
}

// `pos` may equal the size, which leaves nothing to compare, but must not exceed it, as the
// unsigned subtraction would wrap. Only ASCII capitals are folded, so the result does not depend
// on the locale.
[[nodiscard]] bool starts_with_script(std::string_view text, std::size_t pos) {
    constexpr std::string_view WORD = "script";
    if (text.size() - pos < WORD.size()) {
        return false;
    }
    for (std::size_t i = 0; i < WORD.size(); ++i) {
        const char c = text[pos + i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != WORD[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::size_t skip_blanks(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const auto decoded = decode_at(text, pos);
        if (!unicode::is_blank(decoded.code_point)) {
            break;
        }
        pos += decoded.size;
    }
    return pos;
}

std::size_t skip_non_blanks(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const auto decoded = decode_at(text, pos);
        if (unicode::is_blank(decoded.code_point)) {
            break;
        }
        pos += decoded.size;
    }
    return pos;
}

std::string join_bracket_chords(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t open = pos;
        // The size test stands before decode_at, so a bracket that ends the line is copied without
        // looking past it.
        if (!is_opening(line[open]) || open + 1 >= line.size() ||
            !unicode::is_word(decode_at(line, open + 1).code_point)) {
            // Copying single bytes is enough: no byte of a multi-byte UTF-8 character equals an
            // ASCII bracket, so such characters pass through whole.
            out.push_back(line[pos++]);
            continue;
        }
        const std::size_t end = skip_words_and_blanks(line, open + 1);
        if (end < line.size() && is_closing(line[end])) {
            append_without_blanks(out, line.substr(open + 1, end - open - 1));
            pos = end + 1;
        } else {
            // Only word and blank characters lie before `end`, so no other bracket can open
            // there: go on from `end` and keep the scan linear.
            out.append(line.substr(open, end - open));
            // In "[A1 (B1)" the first run stops at "(", so "[A1 " is copied as it stands; the
            // second bracket is then joined, giving "[A1 B1".
            pos = end;
        }
    }
    return out;
}

std::string collapse_blank_runs(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    std::size_t pos = 0;
    while (pos < line.size()) {
        const auto decoded = decode_at(line, pos);
        if (!unicode::is_blank(decoded.code_point)) {
            out.append(line.substr(pos, decoded.size));
            pos += decoded.size;
            continue;
        }
        // A run of one blank is its own last character, so single blanks pass unchanged. The size
        // is kept beside the offset because a blank may take several bytes.
        std::size_t last = pos;
        std::size_t last_size = decoded.size;
        pos += decoded.size;
        while (pos < line.size()) {
            const auto next = decode_at(line, pos);
            if (!unicode::is_blank(next.code_point)) {
                break;
            }
            last = pos;
            last_size = next.size;
            pos += next.size;
        }
        out.append(line.substr(last, last_size));
    }
    return out;
}

std::string remove_script_tags(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t open = line.find('<', pos);
        if (open == std::string_view::npos) {
            break;
        }
        std::size_t cursor = skip_blanks(line, open + 1);
        while (cursor < line.size() && line[cursor] == '/') {
            ++cursor;
        }
        cursor = skip_blanks(line, cursor);
        if (!starts_with_script(line, cursor)) {
            // What lies between `open` and `cursor` holds no "<": resume there.
            out.append(line.substr(pos, cursor - pos));
            // `cursor` lies at least one byte past `open`, so the loop advances even when nothing
            // follows the "<".
            pos = cursor;
            continue;
        }
        const std::size_t close = line.find('>', cursor);
        if (close == std::string_view::npos) {
            break;  // no later tag can be closed either
        }
        out.append(line.substr(pos, open - pos));
        pos = close + 1;
    }
    out.append(line.substr(pos));
    return out;
}

std::string_view strip_one_blank(std::string_view line) {
    if (!line.empty()) {
        const auto first = unicode::decode_first(line);
        if (unicode::is_blank(first.code_point)) {
            line.remove_prefix(first.size);
        }
    }
    // The last character: step back over UTF-8 continuation bytes.
    std::size_t start = line.size();
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(line[start]) & 0xC0U) != 0x80U) {
            break;
        }
    }
    // A line that is empty, or that the first step emptied, has `start` and size both 0 and skips
    // this. Otherwise `start` is at the first byte of the last character, so a blank of three
    // bytes is removed whole.
    if (start < line.size() && unicode::is_blank(decode_at(line, start).code_point)) {
        line.remove_suffix(line.size() - start);
    }
    return line;
}

// An empty text gives one empty piece, whereas split_blanks gives none. The pieces are copies, so
// they may outlive `text`.
std::vector<std::string> split_all(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> pieces;
    for_each_piece(text, delimiter, [&](std::string_view piece) { pieces.emplace_back(piece); });
    return pieces;
}

std::vector<std::string> split_blanks(std::string_view text) {
    std::vector<std::string> pieces;
    for_each_blank_piece(text, [&](std::string_view piece) { pieces.emplace_back(piece); });
    return pieces;
}

std::optional<int> read_whole_number(std::string_view text) {
    text = unicode::trim(text);
    // from_chars reads a minus sign but refuses a plus, so the plus is removed by hand. Without
    // the second test "+-5" would then be read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing characters: "2x" stops after the 2 and gives nothing, while "
    // +3 " gives 3. A number beyond the range of int sets `error`.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace tavri::parsers::song_text
