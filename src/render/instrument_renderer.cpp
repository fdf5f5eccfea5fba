/*
 * Settles the locale once, at construction, so that derived renderers read a plain string instead
 * of an optional.
 */
#include "render/instrument_renderer.h"

#include <fmt/format.h>

#include "lang/lang.h"
#include "support/output.h"

namespace tavri::render {
InstrumentRenderer::InstrumentRenderer(std::optional<std::string> locale,
                                       const support::MessageSink& messages)
    : m_locale(lang::given_or_guessed_locale(std::move(locale), messages)) {}

}  // namespace tavri::render
