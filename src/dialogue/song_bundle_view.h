#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/value.h"
#include "model/modes.h"
#include "support/content_kind.h"

// What the dialogue needs to see of a song bundle (the answer to the song query) to build the
// web site's result record. The sheet maker's bundle implements it.
namespace tavri::dialogue {

// One output file's content; the view points into the bundle and lives no longer than it.
struct BufferView {
    support::ContentKind kind = support::ContentKind::TEXT;
    std::string_view data;
};

struct RenderView {
    model::RenderMode mode;
    std::vector<BufferView> buffers;  // in file order
};

class SongBundleView : public Payload {
public:
    // The metadata (title, artist, transcript, song_key) in bundle order.
    [[nodiscard]] virtual std::vector<std::pair<std::string, std::string>> get_meta_entries()
        const = 0;
    // The renders in the order they were added.
    [[nodiscard]] virtual std::vector<RenderView> get_render_views() const = 0;
    // The file-name stem made of the artist and the title; empty when nothing usable remains.
    [[nodiscard]] virtual std::string get_sanitized_song_filename() const = 0;

    [[nodiscard]] std::string kind_name() const override { return "SongBundle"; }
};

}  // namespace tavri::dialogue
