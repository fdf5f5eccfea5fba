#include "parsers/song_splitter.h"

#include <algorithm>

#include "parsers/song_text.h"
#include "support/regex.h"
#include "support/unicode.h"

namespace tavri::parsers {

namespace unicode = support::unicode;

namespace {

// A "#" cuts a lyric line unless one of these stands just before it.
[[nodiscard]] bool protects_lyric_cut(char c) {
    return c == '"' || c == '\'' || c == ':' || c == '#';
}

}  // namespace

std::vector<std::string> split_song_text(std::string_view text) {
    return song_text::split_all(unicode::trim(text), "\n");
}

std::string SongSplitter::sanitize_line(std::string_view line) const {
    std::string text = song_text::collapse_blank_runs(line);
    text = song_text::remove_script_tags(unicode::trim(text));
    text = song_text::collapse_blank_runs(text);
    text = std::string(song_text::strip_one_blank(text));
    // Brackets in words and headings are the writer's own; only among notes do they group a
    // chord. Joining removes no blank at either end, so the line stays trimmed.
    if (keeps_brackets || is_text_line(text)) {
        return text;
    }
    return song_text::join_bracket_chords(text);
}

bool SongSplitter::is_text_line(std::string_view clean) const {
    return is_lyric_line(clean) || clean.starts_with(layer_delimiter) ||
           std::ranges::any_of(model::constants::MARKDOWN_CODES.rulers,
                               [&](std::string_view code) { return clean.starts_with(code); });
}

bool SongSplitter::is_lyric_line(std::string_view line) const {
    return line.starts_with(lyric_delimiter);
}

std::vector<std::string> SongSplitter::split_line(std::string_view line) const {
    if (!is_lyric_line(line)) {
        return song_text::split_all(line, icon_delimiter);
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t pos = line.find(lyric_delimiter); pos != std::string_view::npos;
         pos = line.find(lyric_delimiter, pos + 1)) {
        if (pos > 0 && protects_lyric_cut(line[pos - 1])) {
            continue;
        }
        pieces.emplace_back(line.substr(start, pos - start));
        start = pos + lyric_delimiter.size();
    }
    pieces.emplace_back(line.substr(start));
    return pieces;
}

std::vector<std::string> SongSplitter::split_icon(std::string_view icon) const {
    return song_text::split_all(icon, quaver_delimiter);
}

std::pair<int, std::string_view> SongSplitter::split_repeat_view(std::string_view chord) const {
    const std::size_t mark = chord.find(repeat_indicator);
    if (mark == std::string_view::npos) {
        return {1, chord};
    }
    const std::size_t count_start = mark + repeat_indicator.size();
    const std::size_t next_mark = chord.find(repeat_indicator, count_start);
    const std::size_t count_end = next_mark == std::string_view::npos ? chord.size() : next_mark;
    if (const auto count =
            song_text::read_whole_number(chord.substr(count_start, count_end - count_start))) {
        return {*count, chord.substr(0, mark)};
    }
    return {1, chord};
}

RepeatSplit SongSplitter::split_repeat(std::string_view chord) const {
    const auto [repeat, rest] = split_repeat_view(chord);
    return {repeat, std::string(rest)};
}

std::vector<std::string> SongSplitter::split_chord(std::string_view chord,
                                                   const notation::NoteParser& parser) const {
    // Each name is replaced by a space and the name alone, so that what the pattern matches
    // around the name (the layer digits of JSON keys) is dropped.
    return song_text::split_blanks(parser.get_note_name_regex().replace_all(chord, " \\1"));
}

}  // namespace tavri::parsers
