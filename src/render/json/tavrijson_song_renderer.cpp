/*
 * Writes a whole song as one JSON recording and can upload such a recording to get a link.
 * write_buffers sorts the song's lines into layers, builds the small header fields as a JSON
 * value, and then appends the columns and the timed keys as text behind them. Both note forms are
 * made from the same layers through the instrument renderer. generate_url works on a finished
 * buffer: it parses it, wraps it with the key and posts it, and each failure ends in a warning and
 * no result.
 */
#include "render/json/tavrijson_song_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lang/lang.h"
#include "model/constants.h"
#include "model/service_settings.h"
#include "render/json/tavrijson_instrument_renderer.h"
#include "support/output.h"
#include "support/unicode.h"

namespace tavri::render::json {
namespace {

using support::json::Value;

// A tempo larger than this is taken for a mistake: its whole part would not fit the
// recording's integer field.
constexpr double MAX_BPM = 1e9;

// The tempo later divides 60,000 ms, so zero, negative, infinite and NaN values are replaced by
// the default, as is an absent one.
double usable_bpm(std::optional<double> bpm) {
    if (!bpm || !std::isfinite(*bpm) || *bpm <= 0 || *bpm > MAX_BPM) {
        return model::constants::DEFAULT_BPM;
    }
    return *bpm;
}

// The first entry with the key wins; a missing key gives an empty string, so the recording's field
// is still written.
std::string meta_value(const model::Song& song, std::string_view key) {
    for (const auto& [name, entry] : song.get_meta()) {
        if (name == key) {
            return entry.value;
        }
    }
    return {};
}

Value song_object(const model::Song& song, double bpm) {
    Value object = Value::object();
    object["name"] = meta_value(song, "title");
    object["author"] = meta_value(song, "artist");
    object["arrangedBy"] = "";
    object["transcribedBy"] = meta_value(song, "transcript");
    object["permission"] = "";
    object["type"] = "composed";
    object["pitch"] = song.get_music_key();
    // Only this field loses the fraction. At 90.5 it says 90, while the key times use the full
    // tempo, about 662.98 ms a beat.
    object["bpm"] = static_cast<std::int64_t>(std::trunc(bpm));
    Value data = Value::object();
    data["isComposed"] = true;
    data["isComposedVersion"] = true;
    data["appName"] = "Quillane";
    object["data"] = std::move(data);
    object["version"] = 2;
    object["pitchLevel"] = 0;
    object["bitsPerPage"] = 16;
    object["isEncrypted"] = false;
    return object;
}

// One instrument for each layer, a layer without notes included.
Value instruments_of(const JsonLayers& layers) {
    Value instruments = Value::array();
    for (const auto& [number, layer] : layers) {
        Value instrument = Value::object();
        instrument["name"] = layer.name;
        instrument["volume"] = 100;
        instrument["pitch"] = "";
        instrument["visible"] = true;
        instruments.push_back(std::move(instrument));
    }
    return instruments;
}

// A buffer that holds no text must hold bytes, as std::get throws for anything else. The bytes are
// copied unchanged.
std::string buffer_text(const RenderBuffer& buffer) {
    if (const auto* text = std::get_if<TextBuffer>(&buffer)) {
        return text->text;
    }
    const auto& bytes = std::get<ByteBuffer>(buffer).bytes;
    return {bytes.begin(), bytes.end()};
}

}  // namespace

TavrijsonSongRenderer::TavrijsonSongRenderer(std::optional<std::string> locale,
                                             std::optional<double> bpm,
                                             support::MessageSink messages)
    : SongRenderer(std::move(locale), std::move(messages)),
      m_bpm(usable_bpm(bpm)),
      m_http_client(std::make_shared<support::http::CurlClient>()) {}

// Groups the tonal lines under the layer mark before them. The layers keep plain pointers to the
// song's elements, so the lines must outlive the result and stay unchanged while it is used.
JsonLayers TavrijsonSongRenderer::build_layers(const std::vector<model::Line>& song_lines) const {
    JsonLayers layers;
    // Layer 1 exists from the start, so a song without marks or notes still has one instrument.
    layers[1] = JsonLayer{};
    // Zero means that no layer has begun. A mark on the first line becomes layer 1 and takes the
    // place of the default entry; after notes without a mark, which go to layer 1, the first mark
    // opens layer 2.
    int current = 0;
    for (const model::Line& line : song_lines) {
        if (line.empty()) {
            continue;
        }
        // The first element decides for the whole line: a layer mark opens a layer, a tonal
        // element adds every element of the line, and other lines are passed over.
        const model::LineElement& first = *line.front();
        if (first.get_type() == "layer") {
            ++current;
            // The cast is unchecked and relies on the type name "layer" belonging to a kind of
            // rule.
            const auto& mark = static_cast<const model::Ruler&>(first);
            layers[current] = JsonLayer{mark.get_text(), {}};
        } else if (first.get_is_tonal()) {
            current = std::max(current, 1);
            for (const auto& element : line) {
                layers[current].elements.push_back(element.get());
            }
        }
    }
    return layers;
}

// The notes of a long song are written straight into the text, in the form to_text gives
// them, rather than built as values first. Every layer starts at the start of the song, so
// that the layers play together, as in the columns: the keys of all layers are written in
// the order of their times, those of one time layer by layer.
void TavrijsonSongRenderer::write_old_format(std::string& out, const JsonLayers& layers) const {
    const TavrijsonInstrumentRenderer instrument_renderer(get_locale(), get_messages());
    // Milliseconds for each beat: 500 at a tempo of 120.
    const double beat = 60'000.0 / m_bpm;
    struct TimedKey {
        std::int64_t time;
        std::string key;
    };
    std::vector<TimedKey> keys;
    const std::function<void(std::int64_t, std::string_view)> add_key = [&](std::int64_t at,
                                                                            std::string_view key) {
        keys.push_back({at, std::string(key)});
    };
    for (const auto& [number, layer] : layers) {
        // Time starts again for each layer, and the beat is added before the keys are made. At
        // 120, an icon repeated twice and the next one start at 500, 1000 and 1500 ms. A silent
        // icon adds no key but still moves the time on.
        double time = 0;
        for (const model::LineElement* element : layer.elements) {
            for (int repeat = 0; repeat < element->get_repeat(); ++repeat) {
                time += beat;
                instrument_renderer.for_each_timed_key(*element, number, time, add_key);
            }
        }
    }
    // The keys were gathered layer by layer, so the sort must be stable to keep that order among
    // equal times.
    std::ranges::stable_sort(keys, {}, &TimedKey::time);
    // The longest part of a recording: its room is taken at once, not by doubling.
    constexpr std::size_t FIXED = std::string_view(", {\"time\": , \"key\": \"\"}").size();
    // Two characters for the outer brackets. A key such as 1Key0 at 500 ms adds 23 fixed
    // characters, 3 digits and 5 for the name. The sum is only a reservation: text that turns out
    // longer would make the string grow as usual.
    std::size_t needed = 2;
    for (const TimedKey& key : keys) {
        needed += FIXED + fmt::formatted_size("{}", key.time) + key.key.size();
    }
    out.reserve(out.size() + needed);
    out += '[';
    bool first = true;
    for (const TimedKey& key : keys) {
        out += first ? "{\"time\": " : ", {\"time\": ";
        first = false;
        out += fmt::format_int(key.time).str();
        out += ", \"key\": ";
        support::json::append_string(out, key.key);
        out += '}';
    }
    out += ']';
}

// Lays every layer out as a row of places and then reads the rows column by column, so notes of
// different layers that fall on the same beat share a column.
void TavrijsonSongRenderer::write_new_format(std::string& out, const JsonLayers& layers) const {
    const TavrijsonInstrumentRenderer instrument_renderer(get_locale(), get_messages());
    // Every repetition of an icon takes a column of its own, as it takes a beat of its own in
    // the timed keys: a reader of the columns then plays it as often as the song does.
    std::map<int, std::vector<const model::LineElement*>> places;
    std::size_t num_columns = 0;
    for (const auto& [number, layer] : layers) {
        // Icons with repeat counts 2 and 1 fill three places, the first two with the same pointer.
        std::vector<const model::LineElement*>& layer_places = places[number];
        for (const model::LineElement* element : layer.elements) {
            layer_places.insert(layer_places.end(),
                                static_cast<std::size_t>(std::max(element->get_repeat(), 1)),
                                element);
        }
        // The longest layer sets the number of columns.
        num_columns = std::max(num_columns, layer_places.size());
    }
    // Shared with the callback by reference and set again for each column, because one column can
    // gather notes from several icons and needs a separator before all but its first.
    bool first_note = true;
    const std::function<void(int, std::string_view)> write_note = [&](int key,
                                                                      std::string_view layer) {
        out += first_note ? "[" : ", [";
        first_note = false;
        out += fmt::format_int(key).str();
        out += ", ";
        support::json::append_string(out, layer);
        out += ']';
    };
    out += '[';
    for (std::size_t c = 0; c < num_columns; ++c) {
        // A column whose icons give no notes is still written, as [0, []], so that the columns
        // after it keep their place in time.
        out += c == 0 ? "[0, [" : ", [0, [";
        first_note = true;
        for (const auto& [number, layer_places] : places) {
            if (c >= layer_places.size()) {
                continue;  // a shorter layer: an empty place
            }
            instrument_renderer.for_each_column_note(*layer_places[c], number, write_note);
        }
        out += "]]";
    }
    out += ']';
}

// The layers point into the song, which the caller keeps alive during this call. The result is a
// single text buffer, however long the song is.
std::optional<RenderBuffers> TavrijsonSongRenderer::write_buffers(const model::Song& song) {
    Value object = song_object(song, m_bpm);
    const JsonLayers layers = build_layers(song.get_lines());
    object["instruments"] = instruments_of(layers);
    // [{..., "instruments": [...], "columns": [...], "songNotes": [...]}], written into one
    // text. The columns do not use the icons' running indices, which the timed keys set.
    std::string text = "[" + support::json::to_text(object);
    // Reopens the object so that two more members can follow. This needs to_text to end with the
    // brace, and the leading commas below need the object to have members already, which
    // song_object provides.
    text.pop_back();  // the object's closing brace
    text += ", \"columns\": ";
    write_new_format(text, layers);
    text += ", \"songNotes\": ";
    write_old_format(text, layers);
    text += "}]";
    return RenderBuffers{TextBuffer{std::move(text)}};
}

// Joins the general connection text and the particular reason into one warning line. The text is
// trimmed so that the colon follows it directly.
void TavrijsonSongRenderer::warn_upload_failure(std::string_view description) const {
    const std::string unreachable =
        lang::get_string("warnings/tavrijson_url_connection", get_locale());
    get_messages()(lang::warning_line(
        fmt::format("{}: {}", support::unicode::trim(unreachable), description), get_locale()));
}

std::optional<std::string> TavrijsonSongRenderer::generate_url(
    const RenderBuffer& json_buffer, const model::service::ServiceSettings& service,
    std::string_view api_key) const {
    // Parsing is asked not to throw; text that is not JSON comes back as a discarded value, which
    // is tested next.
    const Value recording = Value::parse(buffer_text(json_buffer), nullptr, false);
    if (recording.is_discarded()) {
        warn_upload_failure(lang::get_string("messages/upload_not_json", get_locale()));
        return std::nullopt;
    }
    const std::string url =
        model::service::tavrijson_api_url(service, get_messages(), get_locale());
    // Checked before the request is built, so without an address nothing is sent.
    if (url.empty()) {
        warn_upload_failure(lang::get_string("messages/upload_no_address", get_locale()));
        return std::nullopt;
    }
    Value body = Value::object();
    body["API_KEY"] = std::string(api_key);
    // The whole recording goes in, with its outer array.
    body["song"] = recording;
    const support::http::Request request{
        .url = url,
        .headers = {{"Content-type", "application/json"}, {"Accept", "text/plain"}},
        .body = support::json::to_text(body),
        .timeout = m_upload_timeout,
    };
    const auto response = m_http_client->post(request);
    // No response at all, as opposed to the case below, where the server answered with a status
    // that is not a success.
    if (!response) {
        warn_upload_failure(response.error());
        return std::nullopt;
    }
    if (!support::http::is_success(response->status)) {
        warn_upload_failure(
            lang::get_filled_string("messages/upload_status", get_locale(),
                                    {{"status", std::to_string(response->status)}}));
        return std::nullopt;
    }
    // The answer's body is the result, passed on as received.
    return response->body;
}

// For callers that have the JSON text but no renderer. Uploading does not use the tempo, so none
// is given, and the given locale spares the guess and its message.
std::optional<std::string> generate_url(std::string_view json_text,
                                        const model::service::ServiceSettings& service,
                                        std::string_view api_key, std::string_view locale,
                                        const support::MessageSink& messages) {
    const TavrijsonSongRenderer renderer{std::string(locale), std::nullopt, messages};
    return renderer.generate_url(TextBuffer{std::string(json_text)}, service, api_key);
}

}  // namespace tavri::render::json
