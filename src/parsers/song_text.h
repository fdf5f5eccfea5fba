#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text clean-up steps of song lines. Each runs in one left-to-right pass over the text, so a
// hostile line (an unclosed bracket before a long run of letters) costs time in proportion to
// its length.
namespace tavri::parsers::song_text {

// Replaces every "(" or "[" followed by a word character, then word and blank characters, then
// ")" or "]", by what stood inside with the blanks removed: "[A1 B1]" → "A1B1". Brackets around
// anything else are left alone.
[[nodiscard]] std::string join_bracket_chords(std::string_view line);

// Replaces every run of two or more blank characters by the run's last character.
[[nodiscard]] std::string collapse_blank_runs(std::string_view line);

// Removes every script tag: "<", blanks, slashes, blanks, "script" in any case, up to the next
// ">". What stands between an opening and a closing tag stays.
[[nodiscard]] std::string remove_script_tags(std::string_view line);

// Removes one blank character at each end, if there is one.
[[nodiscard]] std::string_view strip_one_blank(std::string_view line);

// Calls `visit` with every piece between occurrences of `delimiter` (which must not be
// empty), empty pieces included.
template <class Visit>
void for_each_piece(std::string_view text, std::string_view delimiter, Visit&& visit) {
    std::size_t pos = 0;
    for (std::size_t found = text.find(delimiter); found != std::string_view::npos;
         found = text.find(delimiter, pos)) {
        visit(text.substr(pos, found - pos));
        pos = found + delimiter.size();
    }
    visit(text.substr(pos));
}

// End of the run of blank characters starting at `pos`, and of non-blank ones.
[[nodiscard]] std::size_t skip_blanks(std::string_view text, std::size_t pos);
[[nodiscard]] std::size_t skip_non_blanks(std::string_view text, std::size_t pos);

// Calls `visit` with every piece between runs of blank characters, empty pieces skipped.
template <class Visit>
void for_each_blank_piece(std::string_view text, Visit&& visit) {
    std::size_t pos = skip_blanks(text, 0);
    while (pos < text.size()) {
        const std::size_t end = skip_non_blanks(text, pos);
        visit(text.substr(pos, end - pos));
        pos = skip_blanks(text, end);
    }
}

// Every piece between occurrences of `delimiter` (which must not be empty), empty pieces kept.
[[nodiscard]] std::vector<std::string> split_all(std::string_view text, std::string_view delimiter);

// Pieces between runs of blank characters, empty pieces dropped.
[[nodiscard]] std::vector<std::string> split_blanks(std::string_view text);

// A whole number with an optional sign, blanks around allowed; absent otherwise (or too large).
[[nodiscard]] std::optional<int> read_whole_number(std::string_view text);

}  // namespace tavri::parsers::song_text
