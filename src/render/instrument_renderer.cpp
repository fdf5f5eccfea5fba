#include "render/instrument_renderer.h"

#include <fmt/format.h>

#include "lang/lang.h"
#include "support/output.h"

namespace tavri::render {
namespace {

std::string guess_missing_locale() {
    std::string locale = lang::guess_locale();
    support::print(
        fmt::format("\n**ERROR: The song maker has no locale. Reverting to: {}\n", locale));
    return locale;
}

}  // namespace

InstrumentRenderer::InstrumentRenderer(std::optional<std::string> locale)
    : m_locale(locale ? std::move(*locale) : guess_missing_locale()) {}

}  // namespace tavri::render
