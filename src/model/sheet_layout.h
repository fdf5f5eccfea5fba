#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/line_element.h"

// Layout elements of a sheet: a horizontal rule, possibly with a heading text, and the layer
// mark that separates the layers of a song. They are never played (repeat 0).
namespace tavri::model {

class PseudoInstrument : public LineElement {
public:
    [[nodiscard]] bool get_is_tonal() const override { return false; }

protected:
    PseudoInstrument() : LineElement(0) {}
};

class Ruler : public PseudoInstrument {
public:
    // Sets the code when one is given; throws as set_code does.
    explicit Ruler(std::optional<std::string_view> code = std::nullopt);

    [[nodiscard]] std::string get_type() const override { return m_type; }
    [[nodiscard]] bool get_is_textual() const override { return !m_text.empty(); }
    [[nodiscard]] bool get_is_decorative() const override { return true; }
    void accept(LineElementVisitor& visitor) const override { visitor.visit_ruler(*this); }

    // Throws std::out_of_range "Invalid ruler code:'=='. Valid codes are: --,__" for a code
    // this kind does not accept; the code is then unchanged.
    const std::string& set_code(std::string_view code);
    [[nodiscard]] const std::optional<std::string>& get_code() const { return m_code; }

    // Keeps the first 64 characters, trims them and reads the emphasis markup.
    void set_text(std::string_view text);
    [[nodiscard]] const std::string& get_text() const { return m_text; }
    // "h1", "h2"…, "b", "i", or empty.
    [[nodiscard]] const std::string& get_emphasis() const { return m_emphasis; }

    // The code (empty until one is set), and its length.
    [[nodiscard]] std::string text_form() const { return m_code.value_or(""); }
    [[nodiscard]] std::size_t length() const { return text_form().size(); }

protected:
    Ruler(std::string type, std::span<const std::string_view> codes,
          std::optional<std::string_view> code);

private:
    std::string m_type;
    std::span<const std::string_view> m_codes;
    std::optional<std::string> m_code;
    std::string m_text;
    std::string m_emphasis;
};

// A layer mark: a Ruler whose only code is "==".
class Layer : public Ruler {
public:
    explicit Layer(std::optional<std::string_view> code = std::nullopt);
};

inline constexpr std::size_t MAX_RULER_TEXT_LENGTH = 64;

}  // namespace tavri::model
