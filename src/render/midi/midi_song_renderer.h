#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/song.h"
#include "render/render_buffer.h"
#include "render/song_renderer.h"
#include "support/midi_file.h"

// MIDI output: a whole song as one Standard MIDI File (format 1).
namespace tavri::render::midi {

// The signature of a key-signature name ("C", "F#m", "Eb"...): sharps positive, flats
// negative. Absent for a name that has none.
struct KeySignature {
    std::int8_t sharps_flats = 0;
    bool minor = false;
};
[[nodiscard]] std::optional<KeySignature> get_key_signature(std::string_view name);

// The key-signature name of a song key: every "#" followed by "m", so that a sharp key is
// written as the minor key of the same letter ("C#" gives "C#m", "Eb" stays "Eb").
[[nodiscard]] std::string get_key_signature_name(std::string_view music_key);

class MidiSongRenderer : public SongRenderer {
public:
    // Seconds a chord lasts at the default tempo.
    static constexpr double NOTE_DURATION = 0.55;
    // General MIDI program of every track: the piano (no program change is written).
    static constexpr int PROGRAM = 0;

    // An absent tempo is the default tempo.
    explicit MidiSongRenderer(std::optional<std::string> locale,
                              std::optional<double> bpm = std::nullopt,
                              support::MessageSink messages = support::print);

    // One byte buffer, the whole file. Track 0 holds the copyright text "<artist>/<transcript>";
    // track 1 and a new track at every layer mark start with the tempo and the key signature,
    // then hold the messages of the harp and drum lines, each icon as many times in a row as
    // it is repeated; lyrics and rules are skipped. A tempo that gives no usable MIDI tempo
    // and a key without a key signature print an error line and fall back to the default
    // tempo and the key of C.
    [[nodiscard]] std::optional<RenderBuffers> write_buffers(const model::Song& song);

private:
    void begin_track(support::midi::FileWriter& writer) const;

    double m_bpm;
    std::uint32_t m_tempo = 0;
    std::string m_key_signature_name;
    KeySignature m_key_signature;
};

}  // namespace tavri::render::midi
