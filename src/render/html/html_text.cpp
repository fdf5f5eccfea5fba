/*
 * Both entry points first drop what XML forbids and then walk the remaining text one character at
 * a time. sanitize_lyric tries read_tag at each "<" and hands a recognised tag to write_tag, which
 * keeps the stack of open names; when either refuses, only the "<" is escaped and the walk goes on
 * behind it. escape_html has no tag step. Tags are written from their parsed name, not copied from
 * the input.
 */
#include "render/html/html_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "support/unicode.h"

namespace tavri::render::html {
namespace {

constexpr std::array<std::string_view, 15> ALLOWED_TAGS{
    "b", "i", "u", "em", "strong", "sup", "sub", "br", "h1", "h2", "h3", "h4", "h5", "h6", "span"};

bool is_allowed(std::string_view name) {
    return std::ranges::find(ALLOWED_TAGS, name) != ALLOWED_TAGS.end();
}

struct Tag {
    std::string name;  // lower-cased
    bool closing = false;
    std::size_t length = 0;  // characters of the lyric it takes, "<" to ">"
};

// The allowed tag that starts at `at` ("<b>", "</EM>", "<br/>", "<br />"); absent for anything
// else, a tag with attributes included.
std::optional<Tag> read_tag(std::string_view text, std::size_t at) {
    Tag tag;
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '/') {
        tag.closing = true;
        ++i;
    }
    while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])) != 0) {
        tag.name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        ++i;
    }
    // Spaces may stand before the end of the tag, but not between "<" and the name: there the name
    // stays empty and matches no allowed tag.
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    if (i < text.size() && text[i] == '/' && !tag.closing) {
        ++i;
    }
    // An attribute stops the scan here: in "<b id=x>" the character after the space is "i", not
    // ">".
    if (i >= text.size() || text[i] != '>' || !is_allowed(tag.name)) {
        return std::nullopt;
    }
    // For "</EM>" at position 3, i stops on the ">" at 7, which gives 5 characters.
    tag.length = i + 1 - at;
    return tag;
}

// Writes an allowed tag, keeping the open tags balanced; false when it must be escaped.
bool write_tag(const Tag& tag, std::vector<std::string>& open, std::string& out) {
    // A line break has no content, so it stays off the stack; "</br>" is taken from the lyric
    // without a trace.
    if (tag.name == "br") {
        out += tag.closing ? "" : "<br />";
        return true;
    }
    if (!tag.closing) {
        open.push_back(tag.name);
        out += "<" + tag.name + ">";
        return true;
    }
    const auto found = std::find(open.rbegin(), open.rend(), tag.name);
    if (found == open.rend()) {
        return false;
    }
    // Tags opened inside the one being closed are closed first.
    const auto keep = static_cast<std::size_t>(open.rend() - found) - 1;
    // With b, i and u open and "</i>" read, keep is 1: "</u></i>" is written and b stays open.
    while (open.size() > keep) {
        out += "</" + open.back() + ">";
        open.pop_back();
    }
    return true;
}

void append_escaped(char c, std::string& out) {
    switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
    }
}

}  // namespace

std::string escape_html(std::string_view text) {
    const std::string allowed = support::unicode::drop_xml_forbidden(text);
    std::string out;
    out.reserve(allowed.size());
    for (const char c : allowed) {
        append_escaped(c, out);
    }
    return out;
}

std::string sanitize_lyric(std::string_view text) {
    const std::string allowed = support::unicode::drop_xml_forbidden(text);
    const std::string_view lyric = allowed;
    std::string out;
    std::vector<std::string> open;
    std::size_t i = 0;
    while (i < lyric.size()) {
        if (lyric[i] == '<') {
            const std::optional<Tag> tag = read_tag(lyric, i);
            if (tag && write_tag(*tag, open, out)) {
                i += tag->length;
                continue;
            }
        }
        append_escaped(lyric[i], out);
        ++i;
    }
    // Innermost first, so that the closing tags nest properly.
    while (!open.empty()) {
        out += "</" + open.back() + ">";
        open.pop_back();
    }
    return out;
}

}  // namespace tavri::render::html
