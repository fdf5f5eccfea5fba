#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavri::support {

// Where the console player reads its answers from: one line at a time, after a prompt.
class ConsoleInput {
public:
    virtual ~ConsoleInput() = default;
    // Shows `prompt` and reads one line, without its line end. Absent once the input has
    // ended (end of file, closed terminal): callers must not ask again expecting more.
    [[nodiscard]] virtual std::optional<std::string> read_line(std::string_view prompt) = 0;
};

// Line editing and history when standard input is a terminal; plain line reading from
// standard input otherwise (pipes, files). The caller owns the result.
[[nodiscard]] std::unique_ptr<ConsoleInput> make_console_input();

// Reads lines from a stream the caller keeps alive; prompts go through print(). Used for
// input that is not a terminal, and by tests to play the keyboard.
class StreamInput : public ConsoleInput {
public:
    explicit StreamInput(std::istream& stream) : m_stream(stream) {}
    [[nodiscard]] std::optional<std::string> read_line(std::string_view prompt) override;

private:
    std::istream& m_stream;
};

}  // namespace tavri::support
