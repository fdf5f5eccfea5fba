#pragma once

#include <optional>
#include <string>

#include "model/note.h"
#include "render/note_renderer.h"
#include "support/midi_file.h"

// The lowest level of MIDI output: one key of a harp or drum grid as one note message.
namespace tavri::render::midi {

enum class NoteEvent { NOTE_ON, NOTE_OFF };

inline constexpr int NOTE_VELOCITY = 64;
// The key whose tonic is used when the song's key has no MIDI pitch.
inline constexpr int FALLBACK_ROOT_PITCH = 60;

class MidiNoteRenderer : public NoteRenderer {
public:
    explicit MidiNoteRenderer(std::string music_key = "C");

    // A note-on or note-off on channel 0, velocity 64, with `delta_t` ticks cut to a whole
    // number. The pitch climbs the major scale of the song's key from its tonic in the octave
    // of middle C (middle C itself when the key is unknown), one degree per key index.
    // Absent for a key that is highlighted in no frame.
    [[nodiscard]] std::optional<support::midi::Event> render(const model::Note& note,
                                                             NoteEvent event,
                                                             double delta_t = 0) const;

    // The MIDI note number of the key at `index` of its instrument.
    [[nodiscard]] int get_pitch(int index) const;

private:
    std::string m_music_key;
    int m_root_pitch;
};

}  // namespace tavri::render::midi
