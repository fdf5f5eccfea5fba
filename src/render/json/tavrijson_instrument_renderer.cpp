/*
 * Turns one harp or drum icon into recorded notes, in two forms. Each form has one walk over the
 * frames and their highlighted coordinates, timed_keys or column_notes, which hands every note to
 * a callback. The render functions pass a callback that builds a JSON array, while the for_each
 * functions pass the caller's own, so both routes give the same notes in the same order. The note
 * parser is chosen by the icon's shape before the walk.
 */
#include "render/json/tavrijson_instrument_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "model/constants.h"

namespace tavri::render::json {
namespace {

using support::json::Value;

// Keys of one icon are spread over the chord delay, in at least this many steps, so that the
// frames of a short run stay close together.
constexpr int MIN_CHORD_STEPS = 5;

// Cuts toward zero and does not round: 1012.5 becomes 1012.
std::int64_t whole_milliseconds(double time) {
    return static_cast<std::int64_t>(std::trunc(time));
}

}  // namespace

TavrijsonInstrumentRenderer::TavrijsonInstrumentRenderer(std::optional<std::string> locale,
                                                         const support::MessageSink& messages)
    : InstrumentRenderer(std::move(locale), messages),
      m_drum_note_parser({.shape = model::DRUM_SHAPE}) {}

// Chosen by shape, not by class: an instrument with the drum's shape is numbered on the drum grid.
// The reference is to a member and lives as long as this renderer.
const notation::TavriJson& TavrijsonInstrumentRenderer::note_parser_for(
    const model::Harp& instrument) const {
    return instrument.get_shape() == model::DRUM_SHAPE ? m_drum_note_parser : m_note_parser;
}

Value TavrijsonInstrumentRenderer::render_harp(const model::Harp& instrument, int layer_index,
                                               double time, JsonVersion version) const {
    if (version == JsonVersion::NEW) {
        return render_column_notes(instrument, layer_index);
    }
    return render_timed_keys(instrument, layer_index, time);
}

void TavrijsonInstrumentRenderer::timed_keys(
    const model::Harp& instrument, int layer_index, double time,
    const std::function<void(std::int64_t, std::string_view)>& key) const {
    // Tested before the broken case, so an icon that is both silent and broken gives no key.
    if (instrument.get_is_silent()) {
        return;
    }
    if (instrument.get_is_broken()) {
        key(whole_milliseconds(time), BROKEN_KEY);
        return;
    }
    const notation::TavriJson& note_parser = note_parser_for(instrument);
    // Three highlighted keys still give 5 steps of 10 ms; eight keys give steps of 6.25 ms. The
    // minimum also keeps the division away from zero.
    const int steps = std::max(instrument.get_num_highlighted(), MIN_CHORD_STEPS);
    const double step = static_cast<double>(model::constants::TAVRIJSON_CHORD_DELAY) / steps;
    // The running time stays fractional and is cut only when a key is handed over, so the cuts do
    // not add up: steps of 6.25 ms from 0 give 0, 6, 12, 18.
    double local_time = time;
    for (const int frame : instrument.get_highlighted_frames()) {
        for (const model::Coord coord : instrument.get_highlighted_coords(frame)) {
            key(whole_milliseconds(local_time),
                note_parser.get_note_from_coord(coord, layer_index));
        }
        local_time += step;
    }
}

void TavrijsonInstrumentRenderer::column_notes(
    const model::Harp& instrument, int layer_index,
    const std::function<void(int, std::string_view)>& note) const {
    // A broken icon is left out here, where the timed form writes BROKEN_KEY.
    if (instrument.get_is_silent() || instrument.get_is_broken()) {
        return;
    }
    const notation::TavriJson& note_parser = note_parser_for(instrument);
    for (const int frame : instrument.get_highlighted_frames()) {
        for (const model::Coord coord : instrument.get_highlighted_coords(frame)) {
            // The parser may give no note for a coordinate; that one is skipped and the rest of
            // the icon goes on.
            if (const auto key = note_parser.get_new_note_from_coord(coord, layer_index)) {
                note(key->index, key->layer);
            }
        }
    }
}

void TavrijsonInstrumentRenderer::for_each_timed_key(
    const model::LineElement& element, int layer_index, double time,
    const std::function<void(std::int64_t, std::string_view)>& key) const {
    // Harps and drums; lyrics, rules and layer marks have no keys.
    if (const auto* instrument = dynamic_cast<const model::Harp*>(&element)) {
        timed_keys(*instrument, layer_index, time, key);
    }
}

void TavrijsonInstrumentRenderer::for_each_column_note(
    const model::LineElement& element, int layer_index,
    const std::function<void(int, std::string_view)>& note) const {
    if (const auto* instrument = dynamic_cast<const model::Harp*>(&element)) {
        column_notes(*instrument, layer_index, note);
    }
}

Value TavrijsonInstrumentRenderer::render_timed_keys(const model::Harp& instrument, int layer_index,
                                                     double time) const {
    Value keys = Value::array();
    timed_keys(instrument, layer_index, time, [&](std::int64_t at, std::string_view name) {
        Value object = Value::object();
        // Held as an integer, so that the time is written without a fraction.
        object["time"] = at;
        object["key"] = std::string(name);
        keys.push_back(std::move(object));
    });
    return keys;
}

Value TavrijsonInstrumentRenderer::render_column_notes(const model::Harp& instrument,
                                                       int layer_index) const {
    Value notes = Value::array();
    column_notes(instrument, layer_index, [&](int index, std::string_view layer) {
        // The layer is copied into the value, as the view is only handed over for the call.
        notes.push_back(Value::array({index, std::string(layer)}));
    });
    return notes;
}

}  // namespace tavri::render::json
