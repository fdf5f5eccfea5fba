#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavri::support {

// Everything the program shows goes through print(): by default it writes to standard
// output and flushes, so prompts appear before the program waits for input. Characters that
// could drive the terminal or hide text (controls but line feed and tab, bidirectional
// overrides, zero-width characters) are written as escapes.
void print(std::string_view text);

// Where a part of the program hands its warning and error lines; whoever builds that part
// decides where they go. The default, print(), forwards them to the current output.
using MessageSink = std::function<void(std::string_view)>;

// Redirects print() into a string for as long as it lives (tests). Captures nest.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // What was printed since construction or the last take().
    [[nodiscard]] std::string take();
    [[nodiscard]] const std::string& text() const { return m_text; }

private:
    std::string m_text;
    std::function<void(std::string_view)> m_previous;
};

// Sends print() to `sink` for as long as it lives; the sink must accept calls from several
// threads when the program prints from several. Redirections nest.
class OutputRedirect {
public:
    explicit OutputRedirect(std::function<void(std::string_view)> sink);
    ~OutputRedirect();
    OutputRedirect(const OutputRedirect&) = delete;
    OutputRedirect& operator=(const OutputRedirect&) = delete;

private:
    std::function<void(std::string_view)> m_previous;
};

}  // namespace tavri::support
