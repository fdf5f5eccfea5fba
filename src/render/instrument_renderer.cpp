#include "render/instrument_renderer.h"

#include <fmt/format.h>

#include "lang/lang.h"
#include "support/output.h"

namespace tavri::render {
namespace {

std::string guess_missing_locale(const support::MessageSink& messages) {
    std::string locale = lang::guess_locale();
    messages(lang::warning_line(
        lang::get_filled_string("messages/no_locale", locale, {{"locale", locale}}), locale));
    return locale;
}

}  // namespace

InstrumentRenderer::InstrumentRenderer(std::optional<std::string> locale,
                                       const support::MessageSink& messages)
    : m_locale(locale ? std::move(*locale) : guess_missing_locale(messages)) {}

}  // namespace tavri::render
