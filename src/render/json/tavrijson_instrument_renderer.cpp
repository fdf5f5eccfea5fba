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

std::int64_t whole_milliseconds(double time) {
    return static_cast<std::int64_t>(std::trunc(time));
}

Value timed_key(double time, std::string key) {
    Value object = Value::object();
    object["time"] = whole_milliseconds(time);
    object["key"] = std::move(key);
    return object;
}

}  // namespace

TavrijsonInstrumentRenderer::TavrijsonInstrumentRenderer(std::optional<std::string> locale,
                                                         const support::MessageSink& messages)
    : InstrumentRenderer(std::move(locale), messages),
      m_drum_note_parser({.shape = model::DRUM_SHAPE}) {}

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

Value TavrijsonInstrumentRenderer::render_timed_keys(const model::Harp& instrument, int layer_index,
                                                     double time) const {
    Value keys = Value::array();
    if (instrument.get_is_silent()) {
        return keys;
    }
    if (instrument.get_is_broken()) {
        keys.push_back(timed_key(time, std::string(BROKEN_KEY)));
        return keys;
    }
    const notation::TavriJson& note_parser = note_parser_for(instrument);
    const int steps = std::max(instrument.get_num_highlighted(), MIN_CHORD_STEPS);
    const double step = static_cast<double>(model::constants::TAVRIJSON_CHORD_DELAY) / steps;
    double local_time = time;
    for (const int frame : instrument.get_highlighted_frames()) {
        for (const model::Coord coord : instrument.get_highlighted_coords(frame)) {
            keys.push_back(
                timed_key(local_time, note_parser.get_note_from_coord(coord, layer_index)));
        }
        local_time += step;
    }
    return keys;
}

Value TavrijsonInstrumentRenderer::render_column_notes(const model::Harp& instrument,
                                                       int layer_index) const {
    Value notes = Value::array();
    if (instrument.get_is_silent() || instrument.get_is_broken()) {
        return notes;
    }
    const notation::TavriJson& note_parser = note_parser_for(instrument);
    for (const int frame : instrument.get_highlighted_frames()) {
        for (const model::Coord coord : instrument.get_highlighted_coords(frame)) {
            if (const auto key = note_parser.get_new_note_from_coord(coord, layer_index)) {
                notes.push_back(Value::array({key->index, key->layer}));
            }
        }
    }
    return notes;
}

}  // namespace tavri::render::json
