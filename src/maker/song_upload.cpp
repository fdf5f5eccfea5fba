/*
 * Turns the first TAVRIJSON buffer of a bundle into text and passes it, with an API key and a
 * locale, to a generator that answers with a link. The constructor settles which generator that
 * is, and upload calls it on each request. A bundle without that render and an empty answer both
 * come back as an absent link.
 */
#include "maker/song_upload.h"

#include <utility>

#include "model/service_settings.h"
#include "render/json/tavrijson_song_renderer.h"

namespace tavri::maker {

namespace {

[[nodiscard]] std::string buffer_text(const render::RenderBuffer& buffer) {
    if (const auto* text = std::get_if<render::TextBuffer>(&buffer)) {
        return text->text;
    }
    const auto& bytes = std::get<render::ByteBuffer>(buffer).bytes;
    return {bytes.begin(), bytes.end()};
}

}  // namespace

// The service key is copied in the initialiser list because the body may move `service` into the
// default uploader.
SongUpload::SongUpload(UploadSetting setting, model::service::ServiceSettings service,
                       support::MessageSink messages, JsonUrlGenerator generator)
    : m_setting(std::move(setting)), m_service_key(service.key) {
    m_generator =
        generator ? std::move(generator)
                  : JsonUrlGenerator(
                        [service = std::move(service), messages = std::move(messages)](
                            std::string_view json, std::string_view key, std::string_view locale) {
                            return render::json::generate_url(json, service, key, locale, messages);
                        });
}

std::optional<std::string> SongUpload::upload(const SongBundle& bundle,
                                              std::string_view locale) const {
    const render::RenderBuffers& buffers = bundle.get_buffers(model::RenderMode::TAVRIJSON);
    // front() below needs at least one buffer, and calling an empty std::function would throw.
    if (buffers.empty() || !m_generator) {
        return std::nullopt;
    }
    // A bool setting carries no key of its own, so the service's key is sent.
    const std::string api_key = std::holds_alternative<std::string>(m_setting)
                                    ? std::get<std::string>(m_setting)
                                    : m_service_key;
    std::optional<std::string> url = m_generator(buffer_text(buffers.front()), api_key, locale);
    if (!url || url->empty()) {
        return std::nullopt;
    }
    return url;
}

}  // namespace tavri::maker
