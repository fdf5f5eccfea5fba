#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/output.h"
#include "support/unicode.h"

// Shapes a fuzzer's bytes the way the program receives them from files.
namespace tavri::fuzz {

[[nodiscard]] inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Lines as the song file reader gives them: cut after each line feed, line ends kept.
[[nodiscard]] inline std::vector<std::string> cut_lines(std::string_view content) {
    std::vector<std::string> lines;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        const std::size_t size = end == std::string_view::npos ? content.size() : end + 1;
        lines.emplace_back(content.substr(0, size));
        content.remove_prefix(size);
    }
    return lines;
}

// The content of a text file as the program reads it: undecodable bytes dropped and every
// line end ("\r\n", "\r") made "\n".
[[nodiscard]] inline std::string text_of(std::string_view bytes) {
    const std::string valid = support::unicode::drop_invalid(bytes);
    std::string text;
    text.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        if (valid[i] != '\r') {
            text += valid[i];
            continue;
        }
        text += '\n';
        if (i + 1 < valid.size() && valid[i + 1] == '\n') {
            ++i;
        }
    }
    return text;
}

}  // namespace tavri::fuzz
