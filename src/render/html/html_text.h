#pragma once

#include <string>
#include <string_view>

// Song texts made safe for an HTML page. Titles, metadata, rule texts and the hidden song
// text are escaped whole; lyrics keep a small set of inline tags, which users write to style
// their words, and lose everything else to escaping, so no song can put script or event
// attributes into a sheet.
namespace tavri::render::html {

// The text with &, <, >, " and ' written as character references, and what XML forbids
// (control characters but tab and line ends, bytes that are not UTF-8) dropped, so that the
// page reads as XML too.
[[nodiscard]] std::string escape_html(std::string_view text);

// A lyric with its allowed tags kept (b, i, u, em, strong, sup, sub, br, h1 to h6, span, in
// any case, with no attribute; written back lower-cased) and everything else escaped. A closing
// tag that closes nothing is escaped; tags left open are closed at the end, so a lyric cannot
// style the rest of the page.
[[nodiscard]] std::string sanitize_lyric(std::string_view lyric);

}  // namespace tavri::render::html
