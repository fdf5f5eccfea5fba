#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogue/song_bundle_view.h"
#include "maker/song_bundle.h"

// A song bundle handed through the dialogue as the answer to the song query.
namespace tavri::maker {

class SongBundlePayload : public dialogue::SongBundleView {
public:
    explicit SongBundlePayload(SongBundle bundle) : m_bundle(std::move(bundle)) {}

    [[nodiscard]] const SongBundle& bundle() const { return m_bundle; }

    [[nodiscard]] std::vector<std::pair<std::string, std::string>> get_meta_entries()
        const override;
    // The views point into this payload's buffers.
    [[nodiscard]] std::vector<dialogue::RenderView> get_render_views() const override;
    [[nodiscard]] std::string get_sanitized_song_filename() const override;
    [[nodiscard]] std::string text_form() const override { return m_bundle.debug_string(); }

private:
    SongBundle m_bundle;
};

}  // namespace tavri::maker
