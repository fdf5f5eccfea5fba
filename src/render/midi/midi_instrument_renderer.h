#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/element_dispatch.h"
#include "model/instruments.h"
#include "model/line_element.h"
#include "model/sheet_layout.h"
#include "render/instrument_renderer.h"
#include "render/midi/midi_note_renderer.h"
#include "support/midi_file.h"

// The middle level of MIDI output: one harp or drum icon as timed note messages.
namespace tavri::render::midi {

using MidiEvents = std::vector<support::midi::Event>;

// Pitches of the two marker notes: a dead icon (broken, nothing readable) and a silent one.
inline constexpr int DEAD_PITCH = 120;
inline constexpr int DEAD_VELOCITY = 127;
inline constexpr int SILENT_PITCH = 115;
inline constexpr int SILENT_VELOCITY = 0;

class MidiInstrumentRenderer : public InstrumentRenderer {
public:
    // `note_ticks` is the length of a chord in ticks; the other offsets derive from it.
    explicit MidiInstrumentRenderer(std::optional<std::string> locale, double note_ticks = 960,
                                    std::string music_key = "C",
                                    const support::MessageSink& messages = support::print);

    // The messages of a harp or drum; nothing for lyrics, rules and layer marks.
    [[nodiscard]] MidiEvents render(const model::LineElement& element) const {
        return model::render_element(*this, element);
    }

    // Every note of the icon starts 0.1 chord length after the previous icon. A chord
    // (frame 0) lasts one chord length; the frames of a quick run start 0.1 chord length
    // apart and last half a chord length each. A dead icon plays one marker note at full
    // velocity, a silent icon one at velocity 0, with the same timing as a chord. Delta
    // times are cut to whole ticks.
    [[nodiscard]] MidiEvents render_harp(const model::Harp& instrument) const;
    [[nodiscard]] MidiEvents render_voice(const model::Voice&) const { return {}; }
    [[nodiscard]] MidiEvents render_ruler(const model::Ruler&) const { return {}; }
    [[nodiscard]] MidiEvents render_layer(const model::Layer&) const { return {}; }

private:
    [[nodiscard]] MidiEvents render_marker(int pitch, int velocity) const;

    double m_note_on;
    double m_note_off;
    double m_quaver_on;
    double m_quaver_off;
    MidiNoteRenderer m_note_renderer;
};

}  // namespace tavri::render::midi
