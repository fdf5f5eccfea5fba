#pragma once

#include <stdexcept>
#include <string>

namespace tavri::render {

// A rendering or output-file failure. what() is the user-facing explanation.
class SongRendererError : public std::runtime_error {
public:
    explicit SongRendererError(const std::string& explanation) : std::runtime_error(explanation) {}
};

}  // namespace tavri::render
