#pragma once

#include <stdexcept>
#include <string>

namespace tavri::maker {

// A failure of the sheet-making pipeline. what() is the user-facing explanation.
class MusicSheetMakerError : public std::runtime_error {
public:
    explicit MusicSheetMakerError(const std::string& explanation)
        : std::runtime_error(explanation) {}
};

}  // namespace tavri::maker
