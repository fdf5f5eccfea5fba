#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "notation/tavri_abc15.h"

namespace tavri::notation {

enum class KeyboardLayout { QWERTY, AZERTY };

// The computer-keyboard keys that play the instrument in the game ("Q" is the top-left key on a
// QWERTY keyboard, "A" on an AZERTY one). Case does not matter.
class TavriKeyboard : public TavriABC15 {
public:
    static constexpr std::array<std::string_view, 3> QWERTY{"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr std::array<std::string_view, 3> AZERTY{"AZERTYUIOP", "QSDFGHJKLM", "WXCVBN"};

    // AZERTY when the locale (or, without one, $LANG) begins with "fr", QWERTY otherwise.
    explicit TavriKeyboard(const NoteParserArgs& args = {});
    ~TavriKeyboard() override;

    [[nodiscard]] KeyboardLayout get_layout() const { return m_layout; }
    [[nodiscard]] static KeyboardLayout layout_for_locale(std::optional<std::string_view> locale);

    [[nodiscard]] const NotePatterns& get_patterns() const override { return *m_patterns; }
    // Rebuilds the maps and the patterns (the letters of the patterns are those of the map).
    void set_shape(std::optional<Shape> shape) override;

protected:
    [[nodiscard]] std::vector<std::pair<std::string, Coord>> key_names() const override;

private:
    void build_patterns();

    KeyboardLayout m_layout;
    std::unique_ptr<NotePatterns> m_patterns;
};

}  // namespace tavri::notation
