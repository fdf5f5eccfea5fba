#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/line_element.h"
#include "model/service_settings.h"
#include "model/song.h"
#include "render/render_buffer.h"
#include "render/song_renderer.h"
#include "support/http.h"
#include "support/json_text.h"

// JSON song recordings: a whole song as one JSON text, and its upload to the song-sharing
// service, which answers with a temporary link.
namespace tavri::render::json {

// One layer of a song: its name (the text of the layer mark that opens it) and its harp and
// drum icons in reading order. The elements belong to the song.
struct JsonLayer {
    std::string name;
    std::vector<const model::LineElement*> elements;
};
// Layers by number, from 1.
using JsonLayers = std::map<int, JsonLayer>;

class TavrijsonSongRenderer : public SongRenderer {
public:
    // How long an upload may take, connecting included.
    static constexpr std::chrono::milliseconds UPLOAD_TIMEOUT{5000};

    // An absent tempo, or one that is not a positive finite number, is the default tempo.
    explicit TavrijsonSongRenderer(std::optional<std::string> locale,
                                   std::optional<double> bpm = std::nullopt,
                                   support::MessageSink messages = support::print);

    // One text buffer: a one-element array holding the song object (title, artist,
    // transcript, key, tempo, its layers, then the song in the column form and in the
    // timed-key form).
    [[nodiscard]] std::optional<RenderBuffers> write_buffers(const model::Song& song);

    // Layer 1 (unnamed) first; each layer mark opens the next layer under its text (a mark
    // before any icon renames layer 1); harp and drum lines go to the current layer; lyrics
    // and rules are left out.
    [[nodiscard]] JsonLayers build_layers(const std::vector<model::Line>& song_lines) const;
    // The timed-key form, appended to `out` as a JSON array: every layer from the start of the
    // song, every repetition of an icon one beat after the one before; the keys of all layers
    // in the order of their times (layer by layer at one time).
    void write_old_format(std::string& out, const JsonLayers& layers) const;
    // The column form, appended to `out` as a JSON array: column c holds the c-th icon of every
    // layer, each repetition of an icon counting as one icon.
    void write_new_format(std::string& out, const JsonLayers& layers) const;

    // Uploads a rendered recording with the API key and returns the answer's body, the link.
    // On a failure (no usable service address, no connection, time-out, an error status, a
    // buffer that is not a recording) gives a warning and the failure to the renderer's
    // messages, and returns nothing.
    // The key is sent to the service only: it is never printed.
    [[nodiscard]] std::optional<std::string> generate_url(
        const RenderBuffer& json_buffer, const model::service::ServiceSettings& service,
        std::string_view api_key) const;

    // Tests: another HTTP client, a shorter time-out.
    void set_http_client(std::shared_ptr<support::http::Client> client) {
        m_http_client = std::move(client);
    }
    void set_upload_timeout(std::chrono::milliseconds timeout) { m_upload_timeout = timeout; }

private:
    void warn_upload_failure(std::string_view description) const;

    double m_bpm;
    std::shared_ptr<support::http::Client> m_http_client;
    std::chrono::milliseconds m_upload_timeout = UPLOAD_TIMEOUT;
};

// generate_url of a renderer in `locale`, for callers that hold the recording as text.
[[nodiscard]] std::optional<std::string> generate_url(
    std::string_view json_text, const model::service::ServiceSettings& service,
    std::string_view api_key, std::string_view locale, const support::MessageSink& messages);

}  // namespace tavri::render::json
