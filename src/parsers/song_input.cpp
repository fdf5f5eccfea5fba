/*
 * Holds a song either as text lines or as raw file bytes with the lines split from them, and
 * answers the same questions for both. Each method tries the text form first and otherwise takes
 * the bytes.
 */
#include "parsers/song_input.h"

#include "support/file_utils.h"

namespace tavri::parsers {

SongInput SongInput::from_bytes(std::string bytes, std::string origin) {
    SongInput input;
    // Splitting has to come before the move below, which leaves `bytes` without its contents.
    std::vector<std::string> lines = support::file_lines(bytes, support::ContentKind::BYTES).lines;
    input.m_content = Bytes{std::move(bytes), std::move(lines)};
    input.m_origin = std::move(origin);
    return input;
}

bool SongInput::empty() const {
    if (const auto* lines = text_lines()) {
        return lines->empty();
    }
    return std::get<Bytes>(m_content).bytes.empty();
}

bool SongInput::starts_like_midi(bool text_too) const {
    if (const auto* lines = text_lines()) {
        // Text passes for MIDI only when the caller allows it.
        return text_too && !lines->empty() && lines->front().starts_with(MIDI_SIGNATURE);
    }
    return std::get<Bytes>(m_content).bytes.starts_with(MIDI_SIGNATURE);
}

const std::vector<std::string>& SongInput::lines() const {
    if (const auto* lines = text_lines()) {
        return *lines;
    }
    return std::get<Bytes>(m_content).lines;
}

std::string SongInput::content() const {
    if (const auto* lines = text_lines()) {
        std::string joined;
        for (const std::string& line : *lines) {
            // No separator is added: "ab" and "cd" become "abcd".
            joined += line;
        }
        return joined;
    }
    return std::get<Bytes>(m_content).bytes;
}

}  // namespace tavri::parsers
