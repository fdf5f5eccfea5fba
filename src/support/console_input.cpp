#include "support/console_input.h"

#include <editline/readline.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "support/output.h"

namespace tavri::support {
namespace {

// Line editing on a terminal. Questions span several lines; only their last line goes to
// the editor as its prompt, because the editor redraws the prompt on every key and a
// multi-line prompt would be redrawn wrongly.
class EditedInput : public ConsoleInput {
public:
    EditedInput() {
        // The editor needs the user's character type to edit UTF-8 text.
        std::setlocale(LC_CTYPE, "");
        using_history();
    }

    [[nodiscard]] std::optional<std::string> read_line(std::string_view prompt) override {
        const std::size_t last_break = prompt.rfind('\n');
        std::string last_line(prompt);
        if (last_break != std::string_view::npos) {
            print(prompt.substr(0, last_break + 1));
            last_line = prompt.substr(last_break + 1);
        }
        const std::unique_ptr<char, decltype(&std::free)> line(readline(last_line.c_str()),
                                                               &std::free);
        if (line == nullptr) {
            print("\n");
            return std::nullopt;
        }
        if (*line != '\0') {
            add_history(line.get());
        }
        return std::string(line.get());
    }
};

}  // namespace

std::optional<std::string> StreamInput::read_line(std::string_view prompt) {
    print(prompt);
    std::string line;
    if (!std::getline(m_stream, line)) {
        return std::nullopt;
    }
    return line;
}

std::unique_ptr<ConsoleInput> make_console_input() {
    if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1) {
        return std::make_unique<EditedInput>();
    }
    return std::make_unique<StreamInput>(std::cin);
}

}  // namespace tavri::support
