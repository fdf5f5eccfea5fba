#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "notation/coord_map_parser.h"

namespace tavri::notation {

// The game's own grid notation: row letter and column number, "A1" to "C5" on the harp
// (A1 to B4 on the drum). Case does not matter.
class TavriABC15 : public CoordMapParser {
public:
    explicit TavriABC15(const NoteParserArgs& args = {});

    [[nodiscard]] static const NotePatterns& patterns();
    [[nodiscard]] const NotePatterns& get_patterns() const override { return patterns(); }
    // First character upper case, the rest lower.
    [[nodiscard]] std::string sanitize_note_name(std::string_view name) const override;

protected:
    [[nodiscard]] std::vector<std::pair<std::string, Coord>> key_names() const override;
    [[nodiscard]] std::string normalize_note(std::string_view note) const override;
};

}  // namespace tavri::notation
