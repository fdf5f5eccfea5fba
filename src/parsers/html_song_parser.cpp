#include "parsers/html_song_parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "parsers/song_parser_error.h"
#include "support/unicode.h"

namespace tavri::parsers {
namespace {

namespace html = support::html;
namespace unicode = support::unicode;

constexpr std::string_view HIDDEN_ID = "ascii";

bool names_html(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("html") != std::string::npos;
}

bool marks_html(const html::Token& token) {
    if (const auto* tag = std::get_if<html::StartTag>(&token)) {
        return tag->name == "html";
    }
    if (const auto* declaration = std::get_if<html::Declaration>(&token)) {
        return names_html(declaration->text);
    }
    return false;
}

bool opens_hidden_song(const html::Token& token) {
    const auto* tag = std::get_if<html::StartTag>(&token);
    return tag != nullptr && tag->name == "div" && !tag->attributes.empty() &&
           tag->attributes.front().first == "id" && tag->attributes.front().second == HIDDEN_ID;
}

// Whether any of the lines that detection looks at holds a '<': without one there is neither
// tag nor declaration, and the HTML library need not be opened to tell.
bool may_hold_markup(const std::vector<std::string>& lines) {
    std::size_t looked_at = 0;
    for (const std::string& line : lines) {
        const std::string_view stripped = unicode::trim(line);
        if (stripped.empty()) {
            continue;
        }
        if (stripped.find('<') != std::string_view::npos) {
            return true;
        }
        if (++looked_at == HtmlSongParser::MAX_DETECTION_LINES) {
            break;
        }
    }
    return false;
}

}  // namespace

HtmlSongParser::HtmlSongParser() = default;

void HtmlSongParser::close() {
    m_tokenizer.reset();
    m_text.clear();
    m_recording = false;
    m_found = false;
    m_finished = false;
    m_is_html = false;
}

bool HtmlSongParser::detect_html(const std::vector<std::string>& lines) {
    close();
    if (!may_hold_markup(lines)) {
        return false;
    }
    m_tokenizer = std::make_unique<html::Tokenizer>();
    std::size_t fed = 0;
    const auto check = [this](const std::vector<html::Token>& tokens) {
        m_is_html = m_is_html || std::ranges::any_of(tokens, marks_html);
    };
    for (const std::string& line : lines) {
        const std::string_view stripped = unicode::trim(line);
        if (stripped.empty()) {
            continue;
        }
        check(m_tokenizer->feed(fmt::format("{}\n", stripped)));
        if (m_is_html || ++fed == MAX_DETECTION_LINES) {
            break;
        }
    }
    check(m_tokenizer->finish());
    return m_is_html;
}

std::vector<std::string> HtmlSongParser::parse_html(const std::vector<std::string>& lines) {
    close();
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size();
    }
    if (size > MAX_PAGE_SIZE) {
        throw UnreadableSongError(
            "messages/html_too_large",
            {{"size", std::to_string(size)}, {"max_size", std::to_string(MAX_PAGE_SIZE)}});
    }
    m_tokenizer = std::make_unique<html::Tokenizer>();
    for (const std::string& line : lines) {
        const std::string_view stripped = unicode::trim(line);
        // The line break keeps the lines of the hidden division apart in its text.
        if (!stripped.empty() && take(m_tokenizer->feed(fmt::format("{}\n", stripped)))) {
            break;
        }
    }
    if (!m_finished) {
        static_cast<void>(take(m_tokenizer->finish()));
    }
    if (!m_found) {
        throw UnreadableSongError("messages/html_no_song");
    }
    return collected_lines();
}

bool HtmlSongParser::take(const std::vector<html::Token>& tokens) {
    for (const html::Token& token : tokens) {
        if (m_finished) {
            break;
        }
        if (m_recording) {
            take_while_recording(token);
        } else if (opens_hidden_song(token)) {
            m_recording = true;
            m_found = true;
        }
    }
    return m_finished;
}

void HtmlSongParser::take_while_recording(const html::Token& token) {
    if (const auto* text = std::get_if<html::Text>(&token)) {
        m_text += text->text;
    } else if (const auto* start = std::get_if<html::StartTag>(&token)) {
        m_text += fmt::format("<{}>", start->name);
    } else if (const auto* end = std::get_if<html::EndTag>(&token)) {
        if (end->name == "div") {
            m_recording = false;
            m_finished = true;
        } else {
            m_text += fmt::format("</{}>", end->name);
        }
    }
}

std::vector<std::string> HtmlSongParser::collected_lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= m_text.size()) {
        std::size_t end = m_text.find('\n', start);
        if (end == std::string::npos) {
            end = m_text.size();
        }
        const std::string_view line =
            unicode::trim(std::string_view(m_text).substr(start, end - start));
        if (!line.empty()) {
            lines.emplace_back(line);
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace tavri::parsers
