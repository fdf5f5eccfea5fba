#pragma once

#include <optional>
#include <string>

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

}  // namespace tavri::render
