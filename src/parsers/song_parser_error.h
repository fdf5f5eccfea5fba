#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "lang/lang.h"

namespace tavri::parsers {

// A failure of a song reader's use (no notation set, a notation it cannot read, a foreign
// file of the wrong form). Unreadable notes are never errors: their icon is marked broken.
class SongParserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A song file in a foreign form (a JSON recording, an HTML sheet) that cannot be read as a song.
// It carries the key of its reason in the language files ("messages/json_too_deep") and the values
// of the reason's placeholders; the reader's caller, who knows the user's language, words it.
class UnreadableSongError : public SongParserError {
public:
    explicit UnreadableSongError(std::string_view reason_key, lang::NamedValues values = {})
        : SongParserError(std::string(reason_key)),
          m_reason_key(reason_key),
          m_values(std::move(values)) {}
    [[nodiscard]] const std::string& reason_key() const { return m_reason_key; }
    [[nodiscard]] const lang::NamedValues& values() const { return m_values; }

private:
    std::string m_reason_key;
    lang::NamedValues m_values;
};

// Whether a reader prints its note errors and notices, or keeps quiet.
enum class Warnings { SILENT, SHOWN };

}  // namespace tavri::parsers
