#pragma once

#include <stdexcept>

namespace tavri::parsers {

// A failure of a song reader's use (no notation set, a notation it cannot read, a foreign
// file of the wrong form). Unreadable notes are never errors: their icon is marked broken.
class SongParserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a reader prints its note errors and notices, or keeps quiet.
enum class Warnings { SILENT, SHOWN };

}  // namespace tavri::parsers
