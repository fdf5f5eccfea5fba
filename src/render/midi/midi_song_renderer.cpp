/*
 * Turns a song into the bytes of one MIDI file in a single pass. write_buffers first settles the
 * key signature and the tempo, warning and taking a default where needed, because begin_track and
 * the note length read the members it sets. It then walks the lines in order: layer marks open
 * tracks, and tonal lines go element by element through the instrument renderer, whose events pass
 * straight to the file writer.
 */
#include "render/midi/midi_song_renderer.h"

#include <fmt/core.h>

#include <array>
#include <cmath>
#include <utility>

#include "lang/lang.h"
#include "model/constants.h"
#include "render/midi/midi_instrument_renderer.h"
#include "support/output.h"

namespace tavri::render::midi {
namespace {

namespace smf = support::midi;

struct NamedSignature {
    std::string_view name;
    KeySignature signature;
};

// Fifteen major names from 7 flats to 7 sharps, then the fifteen minor ones in the same order.
// Names match by exact text, so "G#" without its "m" has no signature.
constexpr std::array<NamedSignature, 30> KEY_SIGNATURES{{
    {"Cb", {-7, false}}, {"Gb", {-6, false}}, {"Db", {-5, false}}, {"Ab", {-4, false}},
    {"Eb", {-3, false}}, {"Bb", {-2, false}}, {"F", {-1, false}},  {"C", {0, false}},
    {"G", {1, false}},   {"D", {2, false}},   {"A", {3, false}},   {"E", {4, false}},
    {"B", {5, false}},   {"F#", {6, false}},  {"C#", {7, false}},  {"Abm", {-7, true}},
    {"Ebm", {-6, true}}, {"Bbm", {-5, true}}, {"Fm", {-4, true}},  {"Cm", {-3, true}},
    {"Gm", {-2, true}},  {"Dm", {-1, true}},  {"Am", {0, true}},   {"Em", {1, true}},
    {"Bm", {2, true}},   {"F#m", {3, true}},  {"C#m", {4, true}},  {"G#m", {5, true}},
    {"D#m", {6, true}},  {"A#m", {7, true}},
}};

// The largest tempo a Set Tempo event can hold (24 bits of microseconds per quarter note).
constexpr double MAX_TEMPO = 0xFFFFFF;

// Microseconds per quarter note; absent when the tempo is not one a file can hold.
std::optional<std::uint32_t> tempo_of(double bpm) {
    // NaN has to be caught here: its comparisons are false, so it would pass both range tests
    // below and reach the integer cast.
    if (!std::isfinite(bpm) || bpm <= 0) {
        return std::nullopt;
    }
    // 220 bpm gives 272727.27, cut to 272727. 1 bpm gives 60000000, above the limit of 16777215,
    // and is refused.
    const double tempo = std::trunc(60'000'000.0 / bpm);
    if (tempo < 1 || tempo > MAX_TEMPO) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(tempo);
}

std::string meta_value(const model::Song& song, std::string_view key) {
    for (const auto& [name, entry] : song.get_meta()) {
        if (name == key) {
            return entry.value;
        }
    }
    return {};
}

}  // namespace

std::optional<KeySignature> get_key_signature(std::string_view name) {
    for (const NamedSignature& entry : KEY_SIGNATURES) {
        if (entry.name == name) {
            return entry.signature;
        }
    }
    return std::nullopt;
}

std::string get_key_signature_name(std::string_view music_key) {
    std::string name;
    for (const char c : music_key) {
        name += c;
        if (c == '#') {
            name += 'm';
        }
    }
    return name;
}

MidiSongRenderer::MidiSongRenderer(std::optional<std::string> locale, std::optional<double> bpm,
                                   support::MessageSink messages)
    : SongRenderer(std::move(locale), std::move(messages)),
      m_bpm(bpm.value_or(model::constants::DEFAULT_BPM)) {}

// m_tempo is 0 until write_buffers has set it, so this must not run earlier. Both events have
// delta 0 and do not delay the first note.
void MidiSongRenderer::begin_track(smf::FileWriter& writer) const {
    writer.begin_track();
    writer.add(smf::Event::set_tempo(0, m_tempo));
    writer.add(smf::Event::key_signature(0, m_key_signature.sharps_flats, m_key_signature.minor));
}

std::optional<RenderBuffers> MidiSongRenderer::write_buffers(const model::Song& song) {
    m_key_signature_name = get_key_signature_name(song.get_music_key());
    if (const auto signature = get_key_signature(m_key_signature_name)) {
        m_key_signature = *signature;
    } else {
        get_messages()(lang::warning_line(
            lang::get_filled_string("messages/midi_key", get_locale(),
                                    {{"key", std::string(song.get_music_key())},
                                     {"default", std::string(model::constants::DEFAULT_KEY)}}),
            get_locale()));
        m_key_signature_name = model::constants::DEFAULT_KEY;
        // Dereferenced without a test, so DEFAULT_KEY has to stay a name listed in KEY_SIGNATURES.
        m_key_signature = *get_key_signature(model::constants::DEFAULT_KEY);
    }
    if (const auto tempo = tempo_of(m_bpm)) {
        m_tempo = *tempo;
    } else {
        get_messages()(lang::warning_line(
            lang::get_filled_string("messages/midi_tempo", get_locale(),
                                    {{"tempo", fmt::format("{}", m_bpm)},
                                     {"default", fmt::format("{}", model::constants::DEFAULT_BPM)}}),
            get_locale()));
        // m_bpm is replaced along with m_tempo because note_ticks divides by it below, and it may
        // be 0 or NaN here.
        m_bpm = model::constants::DEFAULT_BPM;
        m_tempo = *tempo_of(m_bpm);
    }

    // Events are written as they are made: a long song never holds them all.
    const smf::MidiFile format;
    smf::FileWriter writer(1, format.division);
    writer.begin_track();
    writer.add(smf::Event::copyright(
        0, meta_value(song, "artist") + "/" + meta_value(song, "transcript")));
    begin_track(writer);

    // One second in ticks at this tempo; a chord then lasts about two quarter notes at any tempo.
    const double second = std::nearbyint(1'000'000.0 * format.division / m_tempo);
    // At 120 bpm a second is 960 ticks and 0.55 * 960 * 220 / 120 gives 968. At 220 bpm a second
    // is 1760 ticks, which gives 968 again.
    const double note_ticks = NOTE_DURATION * second * model::constants::DEFAULT_BPM / m_bpm;
    const MidiInstrumentRenderer instrument_renderer(get_locale(), note_ticks, song.get_music_key(),
                                                     get_messages());

    for (const model::Line& line : song.get_lines()) {
        // The type is read from the first element, and front() on an empty line is undefined.
        if (line.empty()) {
            continue;
        }
        const std::string type = line.front()->get_type();
        if (type == "layer") {
            begin_track(writer);
        } else if (line.front()->get_is_tonal()) {
            for (const auto& element : line) {
                // Rendered once, then written once per repeat: event times are deltas, so each
                // copy starts where the last one ended. A count of 0 writes nothing.
                const MidiEvents events = instrument_renderer.render(*element);
                for (int repeat = 0; repeat < element->get_repeat(); ++repeat) {
                    for (const smf::Event& event : events) {
                        writer.add(event);
                    }
                }
            }
        }
    }
    return RenderBuffers{ByteBuffer{writer.finish()}};
}

}  // namespace tavri::render::midi
