#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "support/raster/picture.h"

// The pixels behind a Picture, shared by the files of support/raster alone: a Cairo image
// surface in premultiplied ARGB32, one 32-bit word per pixel.
namespace tavri::support::raster {

struct Picture::Surface {
    // Pixels left unset: the caller writes every one of them.
    explicit Surface(Size size)
        : pixels(std::make_unique_for_overwrite<std::uint32_t[]>(
              static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height))),
          surface(cairo_image_surface_create_for_data(
              reinterpret_cast<unsigned char*>(pixels.get()), CAIRO_FORMAT_ARGB32, size.width,
              size.height, size.width * 4)) {}
    ~Surface() { cairo_surface_destroy(surface); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    [[nodiscard]] std::uint32_t* row(int y) const {
        return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                static_cast<std::ptrdiff_t>(y) *
                                                    cairo_image_surface_get_stride(surface));
    }

    std::unique_ptr<std::uint32_t[]> pixels;
    cairo_surface_t* surface;
};

}  // namespace tavri::support::raster
