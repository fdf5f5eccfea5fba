#pragma once

#include <optional>
#include <string>

#include "model/instruments.h"
#include "support/output.h"

// The base of every instrument renderer: the middle level, which draws one element of a
// song line in one output format.
//
// A derived class defines, with its format's own arguments and result type:
//     render_harp(const model::Harp&, args...)    harps and drums
//     render_voice(const model::Voice&, args...)  lyrics
//     render_ruler(const model::Ruler&, args...)  rules and layer marks
//     render_layer(const model::Layer&, args...)  for direct calls; usually render_ruler
// and a render(const model::LineElement&, args...) that calls
// model::render_element(*this, element, args...) (model/element_dispatch.h), which never
// calls render_layer: a layer mark is a kind of rule.
namespace tavri::render {

class InstrumentRenderer {
public:
    // An absent locale is replaced by the guessed system locale, and an error line saying so
    // goes to `messages`.
    explicit InstrumentRenderer(std::optional<std::string> locale,
                                const support::MessageSink& messages = support::print);
    virtual ~InstrumentRenderer() = default;

    [[nodiscard]] const std::string& get_locale() const { return m_locale; }

private:
    std::string m_locale;
};

// The element as a pause of the touch grid (a small sign in the middle of a whole
// instrument's room), or null: a gamepad pause and an unreadable icon are not.
[[nodiscard]] inline const model::Harp* as_touch_pause(const model::LineElement& element,
                                                       bool gamepad) {
    const auto* harp = dynamic_cast<const model::Harp*>(&element);
    return !gamepad && harp != nullptr && harp->get_is_silent() && !harp->get_is_broken() ? harp
                                                                                          : nullptr;
}

}  // namespace tavri::render
