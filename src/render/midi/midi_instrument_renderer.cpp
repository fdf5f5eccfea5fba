/*
 * Turns one harp or drum icon into MIDI messages with delta times. Dead and silent icons become a
 * marker note; for others, render_harp lists starts and ends at absolute times, sorts them and has
 * the note renderer make each message from the gap to the one before.
 */
#include "render/midi/midi_instrument_renderer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "model/note.h"

namespace tavri::render::midi {
namespace {

// The time is in ticks from the end of the previous icon, uncut.
struct TimedNote {
    double time;
    NoteEvent event;
    model::Coord coord;
};

}  // namespace

MidiInstrumentRenderer::MidiInstrumentRenderer(std::optional<std::string> locale, double note_ticks,
                                               std::string music_key,
                                               const support::MessageSink& messages)
    : InstrumentRenderer(std::move(locale), messages),
      m_note_on(0.1 * note_ticks),
      m_note_off(note_ticks),
      m_quaver_on(0.1 * note_ticks),
      m_quaver_off(0.5 * note_ticks),
      m_note_renderer(std::move(music_key)) {}

// The end's delta counts from the start message, so it is the full chord length.
MidiEvents MidiInstrumentRenderer::render_marker(int pitch, int velocity) const {
    const auto note = static_cast<std::uint8_t>(pitch);
    const auto strength = static_cast<std::uint8_t>(velocity);
    return {
        support::midi::Event::note_on(static_cast<std::uint32_t>(m_note_on), 0, note, strength),
        support::midi::Event::note_off(static_cast<std::uint32_t>(m_note_off), 0, note, strength)};
}

// Dead is tested first, so an icon that is both dead and silent gets the dead marker.
MidiEvents MidiInstrumentRenderer::render_harp(const model::Harp& instrument) const {
    if (instrument.get_is_dead()) {
        return render_marker(DEAD_PITCH, DEAD_VELOCITY);
    }
    if (instrument.get_is_silent()) {
        return render_marker(SILENT_PITCH, SILENT_VELOCITY);
    }
    std::vector<TimedNote> timed;
    double t = m_note_on;
    for (const int frame : instrument.get_highlighted_frames()) {
        const double length = frame == 0 ? m_note_off : m_quaver_off;
        for (const model::Coord coord : instrument.get_highlighted_coords(frame)) {
            timed.push_back({t, NoteEvent::NOTE_ON, coord});
            timed.push_back({t + length, NoteEvent::NOTE_OFF, coord});
        }
        // Frame 0 does not advance the time; each later frame moves the next one on by a step.
        if (frame > 0) {
            t += m_quaver_on;
        }
    }
    // Ends are listed before the starts of later frames, so sorting is needed to keep deltas from
    // going negative. Stability keeps grid order within a frame and, at equal times, puts an
    // earlier frame's end before a later frame's start.
    std::ranges::stable_sort(timed, {}, &TimedNote::time);

    MidiEvents events;
    double previous = 0;
    for (const TimedNote& note : timed) {
        const model::Note key = instrument.get_note_from_coord(note.coord);
        if (auto event = m_note_renderer.render(key, note.event, note.time - previous)) {
            events.push_back(std::move(*event));
        }
        previous = note.time;
    }
    return events;
}

}  // namespace tavri::render::midi
