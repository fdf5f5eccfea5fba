#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/element_dispatch.h"
#include "model/instruments.h"
#include "model/line_element.h"
#include "model/sheet_layout.h"
#include "notation/tavri_json.h"
#include "render/instrument_renderer.h"
#include "support/json_text.h"

// The middle level of JSON song recordings: the notes of one harp or drum icon.
namespace tavri::render::json {

// The two note forms of a recording: keys with times ("songNotes") and columns of a
// composition grid ("columns").
enum class JsonVersion { OLD, NEW };

// The key written for a broken icon in the timed-key form.
inline constexpr std::string_view BROKEN_KEY = "ERROR";

class TavrijsonInstrumentRenderer : public InstrumentRenderer {
public:
    explicit TavrijsonInstrumentRenderer(std::optional<std::string> locale,
                                         const support::MessageSink& messages = support::print);

    // A JSON array for a harp or drum; an empty array for lyrics, rules and layer marks.
    [[nodiscard]] support::json::Value render(const model::LineElement& element, int layer_index,
                                              double time,
                                              JsonVersion version = JsonVersion::OLD) const {
        return model::render_element(*this, element, layer_index, time, version);
    }

    // OLD: objects {"time": ms, "key": "<layer>Key<index>"} from `time` on; the frames of a
    // quick run lie one step apart (50 ms shared out over the keys, at least 5 shares), the
    // keys of one frame share a time; times are cut to whole milliseconds. A broken icon
    // gives the one key "ERROR", a silent one nothing.
    // NEW: pairs [key index, layer in lower-case hexadecimal] of every frame, in frame order;
    // nothing for a broken or silent icon.
    // Keys are numbered on the instrument's own grid (row × columns + column): 0 to 14 on
    // the harp, 0 to 7 on the drum, so that a drum recording reads back as the same drum
    // keys. Within a frame keys go by row, then column.
    [[nodiscard]] support::json::Value render_harp(const model::Harp& instrument, int layer_index,
                                                   double time,
                                                   JsonVersion version = JsonVersion::OLD) const;
    [[nodiscard]] support::json::Value render_voice(const model::Voice&, int, double,
                                                    JsonVersion) const {
        return support::json::Value::array();
    }
    [[nodiscard]] support::json::Value render_ruler(const model::Ruler&, int, double,
                                                    JsonVersion) const {
        return support::json::Value::array();
    }
    [[nodiscard]] support::json::Value render_layer(const model::Layer&, int, double,
                                                    JsonVersion) const {
        return support::json::Value::array();
    }

    // The keys and notes render() gives, handed over one by one instead of built into
    // arrays: `key` gets each timed key's time in milliseconds and name, `note` each column
    // note's index and layer. Nothing for lyrics, rules and layer marks.
    void for_each_timed_key(const model::LineElement& element, int layer_index, double time,
                            const std::function<void(std::int64_t, std::string_view)>& key) const;
    void for_each_column_note(const model::LineElement& element, int layer_index,
                              const std::function<void(int, std::string_view)>& note) const;

private:
    void timed_keys(const model::Harp& instrument, int layer_index, double time,
                    const std::function<void(std::int64_t, std::string_view)>& key) const;
    void column_notes(const model::Harp& instrument, int layer_index,
                      const std::function<void(int, std::string_view)>& note) const;
    [[nodiscard]] support::json::Value render_timed_keys(const model::Harp& instrument,
                                                         int layer_index, double time) const;
    [[nodiscard]] support::json::Value render_column_notes(const model::Harp& instrument,
                                                           int layer_index) const;

    [[nodiscard]] const notation::TavriJson& note_parser_for(const model::Harp& instrument) const;

    notation::TavriJson m_note_parser;
    notation::TavriJson m_drum_note_parser;
};

}  // namespace tavri::render::json
