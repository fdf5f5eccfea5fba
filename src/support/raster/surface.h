#pragma once

#include <cstdint>

#include "support/raster/libraries.h"
#include "support/raster/picture.h"

// What lies behind a Picture, shared by the files of support/raster alone: a Cairo image
// surface in premultiplied ARGB32, one 32-bit word per pixel, or a Cairo recording surface of
// the picture's size.
namespace tavri::support::raster {

struct Picture::Surface {
    // Pixels left unset: the caller writes every one of them. The pixels belong to the Cairo
    // surface, so a drawing that recorded this picture keeps them as long as it needs them.
    static cairo_surface_t* new_pixels(Size size);
    // Records what is drawn, clipped to (0, 0, size).
    static cairo_surface_t* new_recording(Size size);

    explicit Surface(cairo_surface_t* made) : surface(made) {}
    ~Surface() { lib::cairo_surface_destroy(surface); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    [[nodiscard]] bool is_recording() const {
        return lib::cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_RECORDING;
    }
    // Pixel surfaces only.
    [[nodiscard]] std::uint32_t* row(int y) const {
        return reinterpret_cast<std::uint32_t*>(lib::cairo_image_surface_get_data(surface) +
                                                static_cast<std::ptrdiff_t>(y) *
                                                    lib::cairo_image_surface_get_stride(surface));
    }

    cairo_surface_t* surface;
};

}  // namespace tavri::support::raster
