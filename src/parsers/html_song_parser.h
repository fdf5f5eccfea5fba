#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/html_tokenizer.h"

// Reads HTML sheets written by this program back into song text. Every sheet carries a hidden
// division, <div id="ascii" ...>, holding the song in the grid notation (metadata lines, then
// one line per song line); this reader finds it and returns its lines.
namespace tavri::parsers {

class HtmlSongParser {
public:
    // Detection looks at most at this many non-empty lines.
    static constexpr std::size_t MAX_DETECTION_LINES = 11;
    // Larger pages are refused. The sheet of the largest song the program takes by default
    // (200,000 notes) stays well below it, whatever its chords and lyrics.
    static constexpr std::size_t MAX_PAGE_SIZE = 128U * 1024U * 1024U;

    HtmlSongParser();

    // Whether the lines are an HTML page: among the first non-empty lines, a start tag "html"
    // or a declaration naming html in any case (<!DOCTYPE html>). Never throws.
    [[nodiscard]] bool detect_html(const std::vector<std::string>& lines);

    // The lines of the hidden division, stripped, empty ones dropped, up to its first closing
    // division tag (to the end of the page when there is none). Tags found inside are kept as
    // "<name>" and "</name>", without attributes; entities are decoded, so escaped song text
    // comes back exactly. Throws SongParserError for a page without the hidden division and
    // for a page larger than MAX_PAGE_SIZE.
    [[nodiscard]] std::vector<std::string> parse_html(const std::vector<std::string>& lines);

    // Forgets the page read so far: the parser can read another one. The HTML library is opened
    // by the first page that holds markup, not before.
    void close();

private:
    // Handles the tokens of one piece of the page; returns whether the division has ended.
    bool take(const std::vector<support::html::Token>& tokens);
    void take_while_recording(const support::html::Token& token);
    [[nodiscard]] std::vector<std::string> collected_lines() const;

    std::unique_ptr<support::html::Tokenizer> m_tokenizer;  // null until a page is read
    std::string m_text;
    bool m_recording = false;
    bool m_found = false;
    bool m_finished = false;
    bool m_is_html = false;
};

}  // namespace tavri::parsers
