/*
 * Sends printed text through one process-wide replaceable function; capture and redirect objects
 * swap it when built and put the previous one back when destroyed, so they must end in reverse
 * order of creation.
 */
#include "support/output.h"

#include <cstdio>
#include <utility>

#include "support/unicode.h"

namespace tavri::support {
namespace {

void write_stdout(std::string_view text) {
    // Escaping happens only in this default sink, so a capture or redirect receives the text
    // unescaped.
    const std::string shown = unicode::escape_for_terminal(text);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fflush(stdout);
}

std::function<void(std::string_view)>& sink() {
    static std::function<void(std::string_view)> current = write_stdout;
    return current;
}

}  // namespace

void print(std::string_view text) {
    sink()(text);
}

OutputCapture::OutputCapture()
    : m_previous(std::exchange(sink(), [this](std::string_view text) { m_text.append(text); })) {}

OutputCapture::~OutputCapture() {
    sink() = std::move(m_previous);
}

std::string OutputCapture::take() {
    return std::exchange(m_text, {});
}

OutputRedirect::OutputRedirect(std::function<void(std::string_view)> sink)
    : m_previous(std::exchange(support::sink(), std::move(sink))) {}

OutputRedirect::~OutputRedirect() {
    support::sink() = std::move(m_previous);
}

}  // namespace tavri::support
