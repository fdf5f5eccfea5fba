#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "notation/coord_map_parser.h"

namespace tavri::notation {

// The key numbering of JSON song recordings: "Key0" to "Key14" on the harp, read back with two
// digits ("Key05"), optionally preceded by a layer number ("1Key05").
class TavriJson : public CoordMapParser {
public:
    static constexpr std::string_view NOTE_PREFIX = "Key";
    static constexpr int MAP_ZEROS = 1;      // reading names: index on two digits
    static constexpr int INV_MAP_ZEROS = 0;  // writing names: index as is

    // A key written by the newer recording format: its index and its layer in lower-case
    // hexadecimal.
    struct JsonKey {
        int index = 0;
        std::string layer;
        friend bool operator==(const JsonKey&, const JsonKey&) = default;
    };

    explicit TavriJson(const NoteParserArgs& args = {});

    [[nodiscard]] static const NotePatterns& patterns();
    [[nodiscard]] const NotePatterns& get_patterns() const override { return patterns(); }
    // (layer digits, "Key" and two digits), case-insensitive.
    [[nodiscard]] static const support::Regex& get_note_name_with_layer_regex();

    // Lower case throughout, then the first character upper case ("KEY05" → "Key05").
    [[nodiscard]] std::string sanitize_note_name(std::string_view name) const override;

    using CoordMapParser::get_note_from_coord;
    // Older format: the layer number before the name ("1Key5", "1X"); the empty text for the pause.
    [[nodiscard]] std::string get_note_from_coord(Coord coord, int layer_index) const;
    // Newer format: absent for the pause, (0, "0") for a key without name.
    [[nodiscard]] std::optional<JsonKey> get_new_note_from_coord(Coord coord,
                                                                 int layer_index) const;

    // Puts a "0" before a lone digit that begins or ends a word ("1Key2" → "01Key02"), so that
    // glued notes ("01Key0501Key06") cut unambiguously.
    [[nodiscard]] static std::string sanitize_digits(std::string_view text);
    // The layer digits before the key name ("12Key05" → "12", "Key05" → ""); `default_layer`
    // when the note does not start with a (layer) key name.
    [[nodiscard]] static std::string get_layer(std::string_view note,
                                               std::string_view default_layer = "");

protected:
    [[nodiscard]] std::vector<std::pair<std::string, Coord>> key_names() const override;
    [[nodiscard]] std::vector<std::pair<Coord, std::string>> inv_key_names() const override;
    [[nodiscard]] std::string normalize_note(std::string_view note) const override;
};

}  // namespace tavri::notation
