#include "render/png/picture_cache.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace tavri::render::png {
namespace {

struct Decoded {
    std::vector<std::uint8_t> bytes;  // to tell a reloaded theme's picture from the old one
    PicturePtr picture;
};

// A Cairo surface changes even when it is only painted from (Cairo attaches snapshots to it
// and flushes it), so a picture never goes to two threads: each thread decodes and keeps its
// own, and needs no lock. A run on one thread decodes each picture once, as before.
struct Cache {
    std::map<std::tuple<std::string, std::string, const void*>, Decoded> decoded;
    // The source stays in the entry, so its address is never reused by another picture.
    std::map<std::tuple<const Picture*, int, int>, std::pair<PicturePtr, PicturePtr>> resized;
};

Cache& cache() {
    thread_local Cache pictures;
    return pictures;
}

}  // namespace

int scaled_side(int side, double r) {
    return static_cast<int>(std::nearbyint(side * r));
}

PicturePtr theme_picture(const model::theme::ThemeFiles& files, std::string_view name) {
    const model::theme::Bytes* bytes = files.png(name);
    if (bytes == nullptr) {
        return nullptr;
    }
    Decoded& entry = cache().decoded[{files.platform, std::string(name), bytes->data()}];
    if (entry.bytes.size() != bytes->size() ||
        std::memcmp(entry.bytes.data(), bytes->data(), bytes->size()) != 0 || !entry.picture) {
        std::optional<Picture> picture = Picture::decode_png(*bytes);
        entry.bytes = *bytes;
        entry.picture = picture ? std::make_shared<const Picture>(std::move(*picture)) : nullptr;
    }
    return entry.picture;
}

PicturePtr scaled(const PicturePtr& picture, double r, Keep keep) {
    if (!picture || r == 1 || r <= 0) {
        return picture;
    }
    const support::raster::Size size{scaled_side(picture->width(), r),
                                     scaled_side(picture->height(), r)};
    if (size == picture->size()) {
        return picture;
    }
    if (keep == Keep::NO) {
        return std::make_shared<const Picture>(picture->resized(size));
    }
    auto& entry = cache().resized[{picture.get(), size.width, size.height}];
    if (!entry.second) {
        entry = {picture, std::make_shared<const Picture>(picture->resized(size))};
    }
    return entry.second;
}

}  // namespace tavri::render::png
