#pragma once

#include <memory>
#include <string_view>

#include "model/theme_assets.h"
#include "support/raster/picture.h"

// Theme pictures decoded once per thread, and kept at every size they were asked for, so a
// page never decodes or resizes the same picture twice. Safe to call from several threads: a
// picture handed out belongs to the calling thread and must not be passed to another one
// (drawing from a picture changes its Cairo surface).
namespace tavri::render::png {

using Picture = support::raster::Picture;
using PicturePtr = std::shared_ptr<const Picture>;

// The picture of that name among the theme files; null when they have none or its bytes are
// not a PNG.
[[nodiscard]] PicturePtr theme_picture(const model::theme::ThemeFiles& files,
                                       std::string_view name);

// The picture scaled by r: each side to the nearest integer, halves to even. The picture
// itself when r is 1, 0 or less. With Keep::YES (theme pictures) the result is kept for later
// calls.
enum class Keep { NO, YES };
[[nodiscard]] PicturePtr scaled(const PicturePtr& picture, double r, Keep keep = Keep::NO);

// The side of a picture scaled by r.
[[nodiscard]] int scaled_side(int side, double r);

}  // namespace tavri::render::png
