#include "render/page_header.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "model/emphasis.h"
#include "model/instruments.h"
#include "model/sheet_layout.h"
#include "support/unicode.h"

namespace tavri::render {
namespace {

namespace unicode = support::unicode;

// Only ASCII letters are lowered; accented letters keep their case and must match exactly.
[[nodiscard]] std::string folded(std::string_view text) {
    std::string out(unicode::trim(text));
    std::ranges::transform(out, out.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

// The heading text of the element, or nothing when it is no heading.
[[nodiscard]] std::optional<std::string> heading_text(const model::LineElement& element) {
    if (const auto* voice = dynamic_cast<const model::Voice*>(&element)) {
        const auto& emphasis = voice->get_emphasis();
        if (emphasis && emphasis->starts_with('h')) {
            return voice->get_lyric(true);
        }
        return std::nullopt;
    }
    if (const auto* ruler = dynamic_cast<const model::Ruler*>(&element)) {
        // A rule without text falls through to the end and counts as no heading.
        if (!ruler->get_text().empty()) {
            return model::strip_tags(ruler->get_text());
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<const model::MetaEntry*> header_entries(const model::Song& song) {
    std::vector<const model::MetaEntry*> entries;
    for (const auto& [key, entry] : song.get_meta()) {
        if (key != "title" && !unicode::is_blank(entry.value)) {
            // The entries are pointed to, not copied, so the song must outlive the result with its
            // metadata unchanged.
            entries.push_back(&entry);
        }
    }
    return entries;
}

bool repeats_title(const model::Song& song, std::size_t row) {
    if (row >= song.get_num_lines()) {
        return false;
    }
    const model::Line& line = song.get_line(row);
    const std::string title = folded(song.get_title());
    // An empty title matches nothing; otherwise a blank heading would count as repeating it.
    if (line.size() != 1 || title.empty()) {
        return false;
    }
    const auto text = heading_text(*line.front());
    return text && folded(*text) == title;
}

std::size_t first_drawn_row(const model::Song& song) {
    return repeats_title(song, 0) ? 1 : 0;
}

}  // namespace tavri::render
