/*
 * Holds a song's lines and metadata, and maps header labels back to metadata keys. add_line drops
 * empty lines, and the searches for a leading harp depend on that, since they take the front
 * element of a line unchecked. The constructor creates the metadata entries in the order of
 * META_KEYS; get_title reads the first one, so code that edits through the mutable get_meta must
 * keep the title in front.
 */
#include "model/song.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "lang/lang.h"
#include "model/instruments.h"
#include "support/unicode.h"

namespace tavri::model {

namespace {

// Parallel to META_KEYS, index by index; the last text, musical_key, belongs to the key song_key.
constexpr std::array<std::string_view, 4> META_LABEL_KEYS{
    "song_meta/title", "song_meta/artist", "song_meta/transcript", "song_meta/musical_key"};

// Lower-cased labels of every locale, each with its key.
std::map<std::string, std::string_view, std::less<>> make_label_keys() {
    // The short labels the song instructions teach, besides those the sheets write.
    std::map<std::string, std::string_view, std::less<>> keys{{"artist", "artist"},
                                                              {"artiste", "artist"},
                                                              {"nghệ sĩ", "artist"},
                                                              {"người chép", "transcript"}};
    for (const std::string& locale : lang::locales()) {
        for (std::size_t i = 0; i < META_KEYS.size(); ++i) {
            // Normalised in the same way as the argument of meta_key_for_label; if the two
            // differed, lookups would miss.
            const std::string label = support::unicode::to_lower(
                support::unicode::trim(lang::get_string(META_LABEL_KEYS[i], locale)));
            if (!label.empty()) {
                // emplace leaves an existing entry alone, so a label shared by several locales
                // keeps the key it got first.
                keys.emplace(label, META_KEYS[i]);
            }
        }
    }
    return keys;
}

}  // namespace

std::optional<std::string_view> meta_key_for_label(std::string_view label) {
    // Built on the first call and then reused, so the language texts are walked only once.
    static const auto label_keys = make_label_keys();
    const auto found = label_keys.find(support::unicode::to_lower(support::unicode::trim(label)));
    if (found == label_keys.end()) {
        return std::nullopt;
    }
    return found->second;
}

Song::Song(std::optional<std::string> locale, std::string music_key)
    : m_music_key(std::move(music_key)), m_locale(std::move(locale)) {
    // Uses m_locale, because the parameter `locale` has already been moved from.
    for (std::size_t i = 0; i < META_KEYS.size(); ++i) {
        m_meta.emplace_back(
            std::string(META_KEYS[i]),
            MetaEntry{fmt::format("{}: ", lang::get_string(META_LABEL_KEYS[i], m_locale)), ""});
    }
    m_meta.front().second.value = lang::get_string("song_meta/untitled", m_locale);
}

const std::string& Song::get_title() const {
    return m_meta.front().second.value;
}

void Song::add_line(Line line) {
    if (!line.empty()) {
        m_lines.push_back(std::move(line));
    }
}

const Line& Song::get_line(std::size_t row) const {
    // Static, so that the returned reference stays valid after the call.
    static const Line empty_line;
    return row < m_lines.size() ? m_lines[row] : empty_line;
}

// A row past the end yields the empty line, so the column check covers both bounds. The pointer
// does not own the element, which can be changed through it although the method is const.
LineElement* Song::get_instrument(std::size_t row, std::size_t column) const {
    const Line& line = get_line(row);
    return column < line.size() ? line[column].get() : nullptr;
}

std::size_t Song::get_num_instruments() const {
    std::size_t count = 0;
    for (const Line& line : m_lines) {
        count += line.size();
    }
    return count;
}

std::size_t Song::get_num_broken() const {
    std::size_t count = 0;
    for (const Line& line : m_lines) {
        count += static_cast<std::size_t>(std::ranges::count_if(
            line, [](const auto& element) { return element->get_is_broken(); }));
    }
    return count;
}

std::size_t Song::get_max_instruments_per_line() const {
    std::size_t most = 0;
    for (const Line& line : m_lines) {
        most = std::max(most, line.size());
    }
    return most;
}

// Only the first element of a line counts: a line that starts with a ruler is passed over even if
// a harp follows.
const Harp* Song::first_leading_harp() const {
    for (const Line& line : m_lines) {
        if (const auto* harp = dynamic_cast<const Harp*>(line.front().get())) {
            return harp;
        }
    }
    return nullptr;
}

double Song::get_harp_aspect_ratio() const {
    const Harp* harp = first_leading_harp();
    return harp != nullptr ? harp->get_aspect_ratio() : 1.0;
}

std::string Song::get_harp_type() const {
    for (const Line& line : m_lines) {
        // Layout elements such as rulers answer false here, so a sheet that opens with a heading
        // still gets its type from a later line.
        if (line.front()->get_is_tonal()) {
            return line.front()->get_type();
        }
    }
    return "harp";
}

// Leaves m_meta_changed as it is; a caller that wants the change recorded calls set_meta_changed
// itself.
void Song::set_meta(const MetaValues& values) {
    set_meta_value("title", values.title);
    set_meta_value("artist", values.artist);
    set_meta_value("transcript", values.transcript);
    set_meta_value("song_key", values.song_key);
}

void Song::set_meta_value(std::string_view key, const std::optional<std::string>& value) {
    // Blank values stop here, so this method cannot be used to clear an entry.
    if (!value || support::unicode::is_blank(*value)) {
        return;
    }
    // Searches by the first member of each pair, the key. An unknown key finds nothing and adds no
    // entry.
    const auto entry = std::ranges::find(m_meta, key, &SongMeta::value_type::first);
    if (entry != m_meta.end()) {
        entry->second.value = *value;
    }
}

}  // namespace tavri::model
