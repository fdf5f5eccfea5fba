/*
 * Turns one grid key into a note-on or note-off by adding its step in the major scale to a root
 * pitch fixed at construction.
 */
#include "render/midi/midi_note_renderer.h"

#include <cstdint>
#include <utility>

#include "model/constants.h"
#include "notation/scales.h"

namespace tavri::render::midi {

// The root pitch reads the member, not the parameter, which has been moved from; this relies on
// m_music_key being declared first.
MidiNoteRenderer::MidiNoteRenderer(std::string music_key)
    : m_music_key(std::move(music_key)),
      m_root_pitch(model::constants::midi_pitch(m_music_key).value_or(FALLBACK_ROOT_PITCH)) {}

int MidiNoteRenderer::get_pitch(int index) const {
    return m_root_pitch + notation::semitones_above_tonic(index);
}

std::optional<support::midi::Event> MidiNoteRenderer::render(const model::Note& note,
                                                             NoteEvent event,
                                                             double delta_t) const {
    const std::optional<int> index = note.get_index();
    if (!index || *index < 0 || !note.is_highlighted()) {
        return std::nullopt;
    }
    const auto pitch = static_cast<std::uint8_t>(get_pitch(*index));
    // The cast drops the fraction, so the delta must not be negative; render_harp ensures this by
    // sorting.
    const auto delta = static_cast<std::uint32_t>(delta_t);
    return event == NoteEvent::NOTE_ON
               ? support::midi::Event::note_on(delta, 0, pitch, NOTE_VELOCITY)
               : support::midi::Event::note_off(delta, 0, pitch, NOTE_VELOCITY);
}

}  // namespace tavri::render::midi
