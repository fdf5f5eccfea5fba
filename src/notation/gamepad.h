#pragma once

#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "notation/coord_map_parser.h"

namespace tavri::notation {

// A gamepad layout or grid shape that a platform's tables do not hold.
class NoteLookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The buttons of one layout: rows from top to bottom, names from left to right.
struct ButtonLayout {
    std::string_view nickname;
    Shape shape;
    std::vector<std::vector<std::string_view>> rows;
};

// Names grid keys by the gamepad buttons that play them, for writing sheets (these parsers never
// read songs). The platform classes supply the tables.
class Gamepad : public CoordMapParser {
public:
    // Button → key, the later key winning where a button stands at two keys.
    [[nodiscard]] static std::map<std::string, Coord, std::less<>> inv_map(
        const std::vector<std::pair<Coord, std::string>>& inv_coord_map);

    [[nodiscard]] const std::string& get_layout() const { return m_layout; }
    [[nodiscard]] const NotePatterns& get_patterns() const override { return *m_patterns; }
    // First character upper case, the rest lower.
    [[nodiscard]] std::string sanitize_note_name(std::string_view name) const override;
    // Throws NoteLookupError when the layout has no table for the new shape.
    void set_shape(std::optional<Shape> shape) override;

protected:
    // Throws NoteLookupError when the tables hold no layout of that nickname for the shape.
    // Without a layout, the first layout of the shape is used.
    Gamepad(const NoteParserArgs& args, const std::vector<ButtonLayout>& tables);

    [[nodiscard]] std::vector<std::pair<std::string, Coord>> key_names() const override;
    [[nodiscard]] std::vector<std::pair<Coord, std::string>> inv_key_names() const override;
    [[nodiscard]] std::string normalize_note(std::string_view note) const override;

private:
    [[nodiscard]] const ButtonLayout& find_layout(Shape shape) const;

    const std::vector<ButtonLayout>& m_tables;
    std::string m_layout;
    const ButtonLayout* m_buttons = nullptr;
    std::unique_ptr<NotePatterns> m_patterns;
};

class Playstation : public Gamepad {
public:
    explicit Playstation(const NoteParserArgs& args = {});
    [[nodiscard]] static const std::vector<ButtonLayout>& tables();
};

class Switch : public Gamepad {
public:
    explicit Switch(const NoteParserArgs& args = {});
    [[nodiscard]] static const std::vector<ButtonLayout>& tables();
};

}  // namespace tavri::notation
