#pragma once

#include <cairo.h>

#include <cstdint>

#include "support/raster/picture.h"

// The pixels behind a Picture, shared by the files of support/raster alone: a Cairo image
// surface in premultiplied ARGB32, one 32-bit word per pixel.
namespace tavri::support::raster {

struct Picture::Surface {
    explicit Surface(cairo_surface_t* s) : surface(s) {}
    ~Surface() { cairo_surface_destroy(surface); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    [[nodiscard]] std::uint32_t* row(int y) const {
        return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                static_cast<std::ptrdiff_t>(y) *
                                                    cairo_image_surface_get_stride(surface));
    }

    cairo_surface_t* surface;
};

}  // namespace tavri::support::raster
