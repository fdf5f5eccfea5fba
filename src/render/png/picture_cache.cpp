#include "render/png/picture_cache.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "model/theme_assets.h"

namespace tavri::render::png {
namespace {

struct Decoded {
    std::vector<std::uint8_t> bytes;  // to tell a reloaded theme's picture from the old one
    PicturePtr picture;
};

std::mutex& cache_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

int scaled_side(int side, double r) {
    return static_cast<int>(std::nearbyint(side * r));
}

PicturePtr theme_picture(std::string_view platform, std::string_view name) {
    const model::theme::Bytes* bytes = model::theme::png(platform, name);
    if (bytes == nullptr) {
        return nullptr;
    }
    const std::lock_guard lock(cache_mutex());
    static std::map<std::tuple<std::string, std::string, const void*>, Decoded> decoded;
    Decoded& entry = decoded[{std::string(platform), std::string(name), bytes->data()}];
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
    const std::lock_guard lock(cache_mutex());
    // The source stays in the entry, so its address is never reused by another picture.
    static std::map<std::tuple<const Picture*, int, int>, std::pair<PicturePtr, PicturePtr>>
        resized;
    auto& entry = resized[{picture.get(), size.width, size.height}];
    if (!entry.second) {
        entry = {picture, std::make_shared<const Picture>(picture->resized(size))};
    }
    return entry.second;
}

}  // namespace tavri::render::png
