#pragma once

#include <stdexcept>
#include <string>

namespace tavri::render {

// A rendering or output-file failure. what() is the user-facing explanation.
class SongRendererError : public std::runtime_error {
public:
    explicit SongRendererError(const std::string& explanation) : std::runtime_error(explanation) {}
};

// An output file that could not be written (a full disk, a folder in the file's place).
// what() names the file and the system's reason.
class OutputFileError : public SongRendererError {
public:
    using SongRendererError::SongRendererError;
};

}  // namespace tavri::render
