/*
 * Presents the bundle held by the payload in the dialogue's own types: metadata as key and value
 * pairs, renders as one view per mode. Modes and buffers keep bundle order, and each buffer is
 * marked as text or bytes.
 */
#include "maker/song_bundle_payload.h"

#include <string_view>
#include <variant>

namespace tavri::maker {

std::vector<std::pair<std::string, std::string>> SongBundlePayload::get_meta_entries() const {
    return {m_bundle.get_meta().begin(), m_bundle.get_meta().end()};
}

std::vector<dialogue::RenderView> SongBundlePayload::get_render_views() const {
    std::vector<dialogue::RenderView> views;
    for (const auto& [mode, buffers] : m_bundle.get_renders()) {
        dialogue::RenderView view{.mode = mode, .buffers = {}};
        for (const render::RenderBuffer& buffer : buffers) {
            if (const auto* text = std::get_if<render::TextBuffer>(&buffer)) {
                view.buffers.push_back({support::ContentKind::TEXT, text->text});
            } else {
                // Whatever is not text must be a ByteBuffer; std::get throws for another kind.
                const auto& bytes = std::get<render::ByteBuffer>(buffer).bytes;
                // The explicit size keeps zero bytes inside the data from ending it early.
                view.buffers.push_back(
                    {support::ContentKind::BYTES,
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())});
            }
        }
        views.push_back(std::move(view));
    }
    return views;
}

std::string SongBundlePayload::get_sanitized_song_filename() const {
    return m_bundle.get_sanitized_song_filename();
}

}  // namespace tavri::maker
