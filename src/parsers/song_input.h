#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// What a song was read from: lines of text, or the bytes of a binary file (a MIDI file). Which
// of the two is decided once, where the song is read; readers of either form take the value
// and ask for the form they read.
namespace tavri::parsers {

class SongInput {
public:
    // No song yet: no text lines.
    SongInput() = default;
    // Text lines (typed notes, a text file), line ends kept or not.
    SongInput(std::vector<std::string> text_lines, std::string origin = {})
        : m_content(std::move(text_lines)), m_origin(std::move(origin)) {}
    // Text lines written out ({"A1 B1", "C1"}).
    SongInput(std::initializer_list<std::string> text_lines)
        : m_content(std::vector<std::string>(text_lines)) {}
    // The content of a binary file, as it is.
    [[nodiscard]] static SongInput from_bytes(std::string bytes, std::string origin = {});

    [[nodiscard]] bool is_bytes() const { return std::holds_alternative<Bytes>(m_content); }
    // The text lines; null for bytes.
    [[nodiscard]] const std::vector<std::string>* text_lines() const {
        return std::get_if<std::vector<std::string>>(&m_content);
    }
    // No line, or no byte.
    [[nodiscard]] bool empty() const;
    // Where the song came from (a file, a stream), for messages; empty when not told.
    [[nodiscard]] const std::string& origin() const { return m_origin; }

    // Whether it begins like a MIDI file: bytes that do, or (with `text_too`) text whose first
    // line does.
    [[nodiscard]] bool starts_like_midi(bool text_too) const;
    // What readers of text see: the text lines, or the bytes cut after each line feed.
    [[nodiscard]] const std::vector<std::string>& lines() const;
    // What a reader of MIDI files sees: the bytes, or the text lines joined as they are.
    [[nodiscard]] std::string content() const;

private:
    struct Bytes {
        std::string bytes;
        std::vector<std::string> lines;  // cut once, for readers of text
    };

    std::variant<std::vector<std::string>, Bytes> m_content;
    std::string m_origin;
};

// The first bytes of a MIDI file.
inline constexpr std::string_view MIDI_SIGNATURE = "MThd";

}  // namespace tavri::parsers
