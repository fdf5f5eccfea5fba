#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_utils.h"

// Shapes a fuzzer's bytes the way the program receives them from files.
namespace tavri::fuzz {

[[nodiscard]] inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Lines as the song file reader gives them: cut after each line feed, line ends kept.
[[nodiscard]] inline std::vector<std::string> cut_lines(std::string_view content) {
    return support::file_lines(content, support::ContentKind::BYTES).lines;
}

// The content of a text file as the program reads it: undecodable bytes dropped and every
// line end ("\r\n", "\r") made "\n".
[[nodiscard]] inline std::string text_of(std::string_view bytes) {
    std::string text;
    for (const std::string& line : support::file_lines(bytes, support::ContentKind::TEXT).lines) {
        text += line;
    }
    return text;
}

}  // namespace tavri::fuzz
