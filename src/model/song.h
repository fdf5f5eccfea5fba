#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/line_element.h"
#include "model/modes.h"

// A parsed song: lines of elements, top to bottom, and its metadata. Built once by the
// parser; afterwards only the metadata changes.
namespace tavri::model {

// What the sheet prints for one metadata key: a localised label ending in ": ", then the value.
struct MetaEntry {
    std::string label;
    std::string value;
    bool operator==(const MetaEntry&) const = default;
};
// Keys "title", "artist", "transcript", "song_key", in this order.
using SongMeta = std::vector<std::pair<std::string, MetaEntry>>;

inline constexpr std::array<std::string_view, 4> META_KEYS{"title", "artist", "transcript",
                                                           "song_key"};
inline constexpr std::string_view DEFAULT_MUSIC_KEY = "C";

// The metadata key (one of META_KEYS) a header label names: the label a sheet writes for that
// key in any supported locale ("Title", "Titre", "标题"...), or a short label the song
// instructions teach ("Artist", "Artiste", "Nghệ sĩ", "Người chép"), with case and surrounding
// blanks ignored. Absent for any other label.
[[nodiscard]] std::optional<std::string_view> meta_key_for_label(std::string_view label);

// Values for Song::set_meta; an absent or blank value leaves the stored one.
struct MetaValues {
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> transcript;
    std::optional<std::string> song_key;
};

class Song {
public:
    // Labels and the untitled title come from the language texts of `locale`. Any key text is
    // kept as it is, the empty text included.
    explicit Song(std::optional<std::string> locale = std::nullopt,
                  std::string music_key = std::string(DEFAULT_MUSIC_KEY));
    Song(Song&&) noexcept = default;
    Song& operator=(Song&&) noexcept = default;

    [[nodiscard]] const std::optional<std::string>& get_locale() const { return m_locale; }
    [[nodiscard]] const std::string& get_music_key() const { return m_music_key; }
    [[nodiscard]] const std::string& get_title() const;

    // Appends the line; a line without elements is dropped.
    void add_line(Line line);
    // The line, or an empty line past the end.
    [[nodiscard]] const Line& get_line(std::size_t row) const;
    // The element, or nullptr when there is none at that place.
    [[nodiscard]] LineElement* get_instrument(std::size_t row, std::size_t column) const;
    [[nodiscard]] const std::vector<Line>& get_lines() const { return m_lines; }
    [[nodiscard]] std::size_t get_num_lines() const { return m_lines.size(); }

    // Elements of all lines (voices, rules and layer marks included).
    [[nodiscard]] std::size_t get_num_instruments() const;
    [[nodiscard]] std::size_t get_num_broken() const;
    [[nodiscard]] std::size_t get_max_instruments_per_line() const;
    // Of the first line that starts with a harp or drum; 1 when there is none.
    [[nodiscard]] double get_harp_aspect_ratio() const;
    // "harp" or "drum", from the first line that starts with one; "harp" when there is none.
    [[nodiscard]] std::string get_harp_type() const;

    [[nodiscard]] const SongMeta& get_meta() const { return m_meta; }
    [[nodiscard]] SongMeta& get_meta() { return m_meta; }
    // Stores each value that is present and not blank, untrimmed.
    void set_meta(const MetaValues& values);
    // The same for one key; keys other than the four metadata keys are ignored.
    void set_meta_value(std::string_view key, const std::optional<std::string>& value);
    void set_meta_changed(bool changed) { m_meta_changed = changed; }
    [[nodiscard]] bool get_meta_changed() const { return m_meta_changed; }

private:
    [[nodiscard]] const Harp* first_leading_harp() const;

    std::vector<Line> m_lines;
    SongMeta m_meta;
    std::string m_music_key;
    std::optional<std::string> m_locale;
    bool m_meta_changed = false;
};

}  // namespace tavri::model
