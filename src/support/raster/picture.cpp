/*
 * Keeps a picture either as premultiplied 32-bit pixels in memory or as a recorded Cairo drawing,
 * and draws on, scales, reads and writes it. A size without area has no surface, so methods test
 * empty() before they touch one. Around direct access to the pixel words, surfaces are flushed
 * before reading and marked dirty after writing, so that Cairo's own drawing and the words agree.
 * Operations that need the pixels of a drawing, such as encode_png and raw_rows, go through
 * rasterised, while copy and resized keep the kind of canvas.
 */
#include "support/raster/picture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "support/raster/libraries.h"
#include "support/raster/surface.h"

namespace tavri::support::raster {
namespace {

// Packs a colour as Cairo's ARGB32 word: alpha in the top byte, the channels multiplied by it.
// Adding 127 rounds the division to the nearest value: red 100 at alpha 128 gives 12927 / 255 =
// 50.
std::uint32_t premultiplied(Rgba colour) {
    const auto scale = [&](std::uint8_t channel) {
        return static_cast<std::uint32_t>((channel * colour.alpha + 127) / 255);
    };
    return (static_cast<std::uint32_t>(colour.alpha) << 24) | (scale(colour.red) << 16) |
           (scale(colour.green) << 8) | scale(colour.blue);
}

// Undoes premultiplied as far as rounding allows: 50 at alpha 128 gives (12750 + 64) / 128 = 100.
// Low alpha loses more: red 200 at alpha 1 is stored as 1 and comes back as 255.
Rgba straight(std::uint32_t word) {
    const std::uint32_t alpha = word >> 24;
    // A clear pixel holds no colour to recover, and the division below needs an alpha above zero.
    if (alpha == 0) {
        return {0, 0, 0, 0};
    }
    const auto channel = [&](int shift) {
        const std::uint32_t value = (word >> shift) & 0xFF;
        if (alpha == 255) {
            return static_cast<std::uint8_t>(value);
        }
        // A channel larger than its alpha would pass 255 and wrap in the byte: 130 at alpha 128
        // gives 259. The cap prevents that.
        return static_cast<std::uint8_t>(
            std::min<std::uint32_t>(255, (value * 255 + alpha / 2) / alpha));
    };
    return {channel(16), channel(8), channel(0), static_cast<std::uint8_t>(alpha)};
}

std::unique_ptr<Picture::Surface> new_surface(Size size, Canvas canvas) {
    cairo_surface_t* made = canvas == Canvas::PIXELS ? Picture::Surface::new_pixels(size)
                                                     : Picture::Surface::new_recording(size);
    // Cairo reports failure through an error surface instead of a null pointer, and that object
    // too is destroyed before the throw.
    if (lib::cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
        lib::cairo_surface_destroy(made);
        throw std::bad_alloc();
    }
    return std::make_unique<Picture::Surface>(made);
}

// Only the address counts: Cairo uses it to tell this piece of user data from others.
const cairo_user_data_key_t PIXELS_KEY{};

// Must match the array new of std::uint32_t in new_pixels. Cairo calls this when it has finished
// with the surface.
void free_pixels(void* pixels) {
    delete[] static_cast<std::uint32_t*>(pixels);
}

// Draws `source` at (x, y) over `target`; `replace` draws it in place of what its rectangle
// held. A drawing can only lay over: it keeps no pixels to replace.
void composite(cairo_surface_t* target, cairo_surface_t* source, int x, int y, Size size,
               bool replace) {
    cairo_t* context = lib::cairo_create(target);
    lib::cairo_set_source_surface(context, source, x, y);
    if (replace && lib::cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_RECORDING) {
        // The source operator copies alpha as well instead of blending. It is used with a filled
        // rectangle because painting with it would also clear the target outside the source.
        lib::cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        lib::cairo_rectangle(context, x, y, size.width, size.height);
        lib::cairo_fill(context);
    } else {
        lib::cairo_paint(context);
    }
    lib::cairo_destroy(context);
}

// Brings every size without area to one form, so {-5, 10} and {0, 7} both become {0, 0}.
Size at_least_empty(Size size) {
    if (size.width <= 0 || size.height <= 0) {
        return {0, 0};
    }
    return size;
}

// One row of the PNG file: straight RGB or RGBA bytes.
void write_row(const std::uint32_t* words, int width, Channels channels, std::uint8_t* out) {
    // Writes width times channel_count(channels) bytes, for which the caller provides the room.
    // Shifting the whole word gives the same byte order on any processor.
    for (int x = 0; x < width; ++x) {
        const std::uint32_t word = words[x];
        if ((word >> 24) == 0xFF) {
            // Opaque pixels, most of a page, need no division.
            *out++ = static_cast<std::uint8_t>(word >> 16);
            *out++ = static_cast<std::uint8_t>(word >> 8);
            *out++ = static_cast<std::uint8_t>(word);
            if (channels == Channels::RGBA) {
                *out++ = 0xFF;
            }
            continue;
        }
        // Partly clear pixels are stored multiplied by alpha, while PNG holds straight colour.
        const Rgba colour = straight(word);
        *out++ = colour.red;
        *out++ = colour.green;
        *out++ = colour.blue;
        if (channels == Channels::RGBA) {
            *out++ = colour.alpha;
        }
    }
}

int channel_count(Channels channels) {
    return channels == Channels::RGBA ? 4 : 3;
}

int png_filter_flag(RowFilter filter) {
    switch (filter) {
        case RowFilter::NONE:
            return PNG_FILTER_NONE;
        case RowFilter::SUB:
            return PNG_FILTER_SUB;
        case RowFilter::UP:
            return PNG_FILTER_UP;
        case RowFilter::AVERAGE:
            return PNG_FILTER_AVG;
        case RowFilter::PAETH:
            return PNG_FILTER_PAETH;
        case RowFilter::ADAPTIVE:
            // Leads to the return that offers libpng all its filters, from which it picks one for
            // each row.
            break;
    }
    return PNG_ALL_FILTERS;
}

// The vector is the pointer that encode_png gave to png_set_write_fn.
void append_to_vector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(lib::png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The bytes are already in the vector. With a null pointer instead of this function, libpng would
// use its stdio flush, which takes the io pointer for a FILE.
void flush_nothing(png_structp) {}

// libpng requires that its error handler never return to it.
[[noreturn]] void throw_png_error(png_structp, png_const_charp message) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + message);
}

void ignore_png_warning(png_structp, png_const_charp) {}

}  // namespace

// The pixels are left uninitialised, so they must be filled before they are read; the filling
// constructor does this for each row.
cairo_surface_t* Picture::Surface::new_pixels(Size size) {
    // Freed here when Cairo cannot be opened or cannot take them.
    auto pixels = std::make_unique_for_overwrite<std::uint32_t[]>(
        static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    // A stride of exactly width times 4 leaves no gap between rows and meets Cairo's alignment for
    // this format.
    cairo_surface_t* made = lib::cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.get()), CAIRO_FORMAT_ARGB32, size.width,
        size.height, size.width * 4);
    // Cairo owns the array only once this succeeds; releasing it earlier would leak it when the
    // call fails.
    if (lib::cairo_surface_set_user_data(made, &PIXELS_KEY, pixels.get(), &free_pixels) ==
        CAIRO_STATUS_SUCCESS) {
        pixels.release();
    }
    return made;
}

cairo_surface_t* Picture::Surface::new_recording(Size size) {
    // The extents bound the recording to the picture's rectangle; a null pointer would make it
    // unbounded.
    const cairo_rectangle_t extents{0, 0, static_cast<double>(size.width),
                                    static_cast<double>(size.height)};
    return lib::cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
}

// These are defined where Surface is complete, which unique_ptr needs to destroy it.
Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;

// Takes over an existing surface. The size and channels must describe it, as nothing here compares
// them.
Picture::Picture(std::unique_ptr<Surface> surface, Size size, Channels channels)
    : m_surface(std::move(surface)), m_size(size), m_channels(channels) {}

Picture::Picture(Size size, Channels channels, Rgba fill, Canvas canvas)
    : m_size(at_least_empty(size)), m_channels(channels) {
    if (empty()) {
        return;
    }
    m_surface = new_surface(m_size, canvas);
    if (channels == Channels::RGB) {
        // A picture without alpha starts opaque whatever the fill says: {0, 0, 0, 0} gives solid
        // black.
        fill.alpha = 255;
    }
    if (canvas == Canvas::DRAWING) {
        // A drawing starts clear.
        if (fill.alpha > 0) {
            // A drawing without alpha records this background whatever the fill, its alpha being
            // 255 by now; one with alpha and a clear fill records nothing.
            fill_rect(0, 0, m_size.width, m_size.height, fill);
        }
        return;
    }
    const std::uint32_t word = premultiplied(fill);
    lib::cairo_surface_flush(m_surface->surface);
    for (int y = 0; y < m_size.height; ++y) {
        std::fill_n(m_surface->row(y), m_size.width, word);
    }
    lib::cairo_surface_mark_dirty(m_surface->surface);
}

std::optional<Picture> Picture::decode_png(std::span<const std::uint8_t> bytes) {
    png_image image{};
    // libpng refuses to read into a structure that does not carry its version constant.
    image.version = PNG_IMAGE_VERSION;
    if (lib::png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return std::nullopt;
    }
    // The format describes the file only until it is overwritten below with the wanted output
    // layout, so the alpha flag is read first. A file without alpha is still delivered as four
    // bytes a pixel, with alpha 255.
    const Channels channels =
        (image.format & PNG_FORMAT_FLAG_ALPHA) != 0 ? Channels::RGBA : Channels::RGB;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // No background is given because the output keeps its alpha. A row stride of 0 means rows
    // without gaps, which the steps of 4 below depend on.
    if (lib::png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        lib::png_image_free(&image);
        return std::nullopt;
    }
    const Size size{static_cast<int>(image.width), static_cast<int>(image.height)};
    Picture picture(size, channels, {0, 0, 0, 0});
    if (picture.empty()) {
        return picture;
    }
    lib::cairo_surface_flush(picture.m_surface->surface);
    const std::uint8_t* in = pixels.data();
    for (int y = 0; y < size.height; ++y) {
        std::uint32_t* row = picture.m_surface->row(y);
        for (int x = 0; x < size.width; ++x, in += 4) {
            row[x] = premultiplied({in[0], in[1], in[2], in[3]});
        }
    }
    lib::cairo_surface_mark_dirty(picture.m_surface->surface);
    return picture;
}

Picture Picture::copy() const {
    Picture result(m_size, m_channels, {0, 0, 0, 0}, canvas());
    // An empty picture has no surface and counts as PIXELS, so both surfaces exist in this branch.
    if (result.canvas() == Canvas::DRAWING) {
        composite(result.m_surface->surface, m_surface->surface, 0, 0, m_size, false);
    } else if (!empty()) {
        lib::cairo_surface_flush(m_surface->surface);
        for (int y = 0; y < m_size.height; ++y) {
            // Copying the words as they are avoids the rounding of a trip through straight colour.
            std::memcpy(result.m_surface->row(y), m_surface->row(y),
                        static_cast<std::size_t>(m_size.width) * 4);
        }
        lib::cairo_surface_mark_dirty(result.m_surface->surface);
    }
    return result;
}

Canvas Picture::canvas() const {
    return m_surface && m_surface->is_recording() ? Canvas::DRAWING : Canvas::PIXELS;
}

Rgba Picture::pixel(int x, int y) const {
    // Points outside read as clear: in a picture 10 pixels wide, x = 10 is already outside.
    if (empty() || x < 0 || y < 0 || x >= m_size.width || y >= m_size.height) {
        return {0, 0, 0, 0};
    }
    if (canvas() == Canvas::DRAWING) {
        // The whole drawing is rendered for each call, so to read many pixels, rasterise once and
        // read from the result.
        return rasterised().pixel(x, y);
    }
    lib::cairo_surface_flush(m_surface->surface);
    return straight(m_surface->row(y)[x]);
}

Picture Picture::rasterised() const {
    if (canvas() == Canvas::PIXELS) {
        return copy();
    }
    Picture result(m_size, m_channels, {0, 0, 0, 0});
    // Replacing, instead of laying over, gives the result the drawing's own alpha.
    composite(result.m_surface->surface, m_surface->surface, 0, 0, m_size, true);
    return result;
}

Picture Picture::resized(Size size) const {
    Picture result(size, m_channels, {0, 0, 0, 0}, canvas());
    // An empty picture resized to a real size gives a blank one: clear with alpha, solid black
    // without.
    if (result.empty() || empty()) {
        return result;
    }
    if (canvas() == Canvas::DRAWING) {
        cairo_t* context = lib::cairo_create(result.m_surface->surface);
        // The recording is replayed at a new scale, so shapes and text stay vectors: 1920 to 960
        // pixels wide gives a factor of 0.5.
        lib::cairo_scale(context, static_cast<double>(size.width) / m_size.width,
                         static_cast<double>(size.height) / m_size.height);
        lib::cairo_set_source_surface(context, m_surface->surface, 0, 0);
        lib::cairo_pattern_set_filter(lib::cairo_get_source(context), CAIRO_FILTER_GOOD);
        lib::cairo_paint(context);
        lib::cairo_destroy(context);
        return result;
    }
    lib::cairo_surface_flush(m_surface->surface);
    // The pixman images work on the surfaces' own words without a copy, so the surfaces must
    // outlive them.
    pixman_image_t* source = lib::pixman_image_create_bits(
        PIXMAN_a8r8g8b8, m_size.width, m_size.height, m_surface->row(0),
        lib::cairo_image_surface_get_stride(m_surface->surface));
    pixman_image_t* target = lib::pixman_image_create_bits(
        PIXMAN_a8r8g8b8, size.width, size.height, result.m_surface->row(0),
        lib::cairo_image_surface_get_stride(result.m_surface->surface));
    // Pixman's transform maps target positions to source positions, so the ratio is the inverse of
    // the drawing branch's: 1920 to 960 pixels gives 2.0.
    const double scale_x = static_cast<double>(m_size.width) / size.width;
    const double scale_y = static_cast<double>(m_size.height) / size.height;
    pixman_transform_t transform;
    lib::pixman_transform_init_scale(&transform, pixman_double_to_fixed(scale_x),
                                     pixman_double_to_fixed(scale_y));
    lib::pixman_image_set_transform(source, &transform);
    // Shrinking samples each target pixel with the kernel stretched over the source pixels it
    // covers; enlarging interpolates between source pixels with the kernel itself.
    const pixman_kernel_t reconstruct_x =
        scale_x > 1 ? PIXMAN_KERNEL_IMPULSE : PIXMAN_KERNEL_LANCZOS3;
    const pixman_kernel_t reconstruct_y =
        scale_y > 1 ? PIXMAN_KERNEL_IMPULSE : PIXMAN_KERNEL_LANCZOS3;
    // Each axis chooses for itself, so a picture can shrink in width while it grows in height. A
    // ratio of exactly 1 takes the enlarging pair.
    const pixman_kernel_t sample_x = scale_x > 1 ? PIXMAN_KERNEL_LANCZOS3 : PIXMAN_KERNEL_IMPULSE;
    const pixman_kernel_t sample_y = scale_y > 1 ? PIXMAN_KERNEL_LANCZOS3 : PIXMAN_KERNEL_IMPULSE;
    int num_params = 0;
    // When shrinking, the kernel widens with the ratio, 2.0 staying 2.0; when enlarging it keeps
    // its natural width, 0.5 becoming 1.0. The two 4s are bits of subpixel position, 16 steps per
    // axis.
    pixman_fixed_t* params = lib::pixman_filter_create_separable_convolution(
        &num_params, pixman_double_to_fixed(std::max(1.0, scale_x)),
        pixman_double_to_fixed(std::max(1.0, scale_y)), reconstruct_x, reconstruct_y, sample_x,
        sample_y, 4, 4);
    lib::pixman_image_set_filter(source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, num_params);
    // Pixman allocates the parameters with malloc, and the image holds its own copy by now.
    free(params);
    // The kernel reaches past the borders; repeating the edge pixels there keeps clear ones from
    // fading the edges.
    lib::pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    lib::pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0,
                                  size.width, size.height);
    // This frees only the pixman images; the words still belong to the Cairo surfaces.
    lib::pixman_image_unref(source);
    lib::pixman_image_unref(target);
    if (m_channels == Channels::RGB) {
        // Ringing must not let an opaque picture turn see-through at its edges.
        for (int y = 0; y < size.height; ++y) {
            std::uint32_t* row = result.m_surface->row(y);
            for (int x = 0; x < size.width; ++x) {
                row[x] |= 0xFF000000U;
            }
        }
    }
    lib::cairo_surface_mark_dirty(result.m_surface->surface);
    return result;
}

void Picture::paste(const Picture& foreground, int x, int y) {
    if (empty()) {
        return;
    }
    if (!foreground.has_alpha()) {
        m_channels = Channels::RGB;
    } else {
        m_channels = Channels::RGBA;
    }
    if (foreground.empty()) {
        return;
    }
    // On a pixel canvas, a foreground without alpha replaces what its rectangle held, and one with
    // alpha is blended over it. Cairo clips the parts that fall outside, so x and y may be
    // negative.
    composite(m_surface->surface, foreground.m_surface->surface, x, y, foreground.size(),
              !foreground.has_alpha());
}

void Picture::fill_rect(int x, int y, int width, int height, Rgba colour) {
    if (empty() || width <= 0 || height <= 0) {
        return;
    }
    cairo_t* context = lib::cairo_create(m_surface->surface);
    if (canvas() == Canvas::PIXELS) {
        // Pixels are replaced along with their alpha, so a clear colour erases; Cairo's default
        // operator would leave them as they were.
        lib::cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    }
    // The colour's alpha is ignored on a picture without alpha, which has to stay opaque.
    const std::uint8_t alpha = has_alpha() ? colour.alpha : 255;
    lib::cairo_set_source_rgba(context, colour.red / 255.0, colour.green / 255.0,
                               colour.blue / 255.0, alpha / 255.0);
    lib::cairo_rectangle(context, x, y, width, height);
    lib::cairo_fill(context);
    lib::cairo_destroy(context);
}

void Picture::fill_round_rect(double x, double y, double width, double height, double radius,
                              Rgba fill, Rgba border, double border_width) {
    if (empty() || width <= 0 || height <= 0) {
        return;
    }
    // Two corners must fit along the shorter side, so a radius of 30 on a 100 × 40 rectangle
    // becomes 20. The size check above keeps the upper limit positive, as clamp needs.
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);
    cairo_t* context = lib::cairo_create(m_surface->surface);
    const auto source = [&](Rgba colour) {
        const std::uint8_t alpha = has_alpha() ? colour.alpha : 255;
        lib::cairo_set_source_rgba(context, colour.red / 255.0, colour.green / 255.0,
                                   colour.blue / 255.0, alpha / 255.0);
    };
    constexpr double QUARTER = 1.5707963267948966;
    lib::cairo_new_sub_path(context);
    // The arcs run clockwise on the screen from the top right corner, since y grows downwards and
    // a negative quarter turn points up. Cairo joins each arc to the one before with a straight
    // line, which draws the sides.
    lib::cairo_arc(context, x + width - r, y + r, r, -QUARTER, 0);
    lib::cairo_arc(context, x + width - r, y + height - r, r, 0, QUARTER);
    lib::cairo_arc(context, x + r, y + height - r, r, QUARTER, 2 * QUARTER);
    lib::cairo_arc(context, x + r, y + r, r, 2 * QUARTER, 3 * QUARTER);
    lib::cairo_close_path(context);
    source(fill);
    if (border_width > 0) {
        // The path is kept for the border, which a plain fill would discard. The stroke is centred
        // on the path, so a border of 4 reaches 2 beyond the rectangle and covers 2 of the fill.
        lib::cairo_fill_preserve(context);
        source(border);
        lib::cairo_set_line_width(context, border_width);
        lib::cairo_stroke(context);
    } else {
        lib::cairo_fill(context);
    }
    lib::cairo_destroy(context);
}

std::vector<std::uint8_t> Picture::encode_png(const PngOptions& options) const {
    if (canvas() == Canvas::DRAWING) {
        return rasterised().encode_png(options);
    }
    std::vector<std::uint8_t> out;
    png_structp png = lib::png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &throw_png_error,
                                                   &ignore_png_warning);
    if (png == nullptr) {
        throw std::bad_alloc();
    }
    png_infop info = lib::png_create_info_struct(png);
    // Frees both libpng structures on each way out, exceptions included. It is declared before the
    // null check on info so that png is freed there too, and after out, which libpng writes to.
    struct Release {
        png_structp* png;
        png_infop* info;
        ~Release() { lib::png_destroy_write_struct(png, info); }
    } release{&png, &info};
    if (info == nullptr) {
        throw std::bad_alloc();
    }
    lib::png_set_write_fn(png, &out, &append_to_vector, &flush_nothing);
    lib::png_set_compression_level(png, options.compression);
    lib::png_set_filter(png, PNG_FILTER_TYPE_BASE, png_filter_flag(options.filter));
    // PNG allows no zero width or height, so an empty picture is written as one pixel: clear with
    // alpha, black without.
    const Size size = empty() ? Size{1, 1} : m_size;
    lib::png_set_IHDR(png, info, static_cast<png_uint_32>(size.width),
                      static_cast<png_uint_32>(size.height), 8,
                      has_alpha() ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                      PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // PNG stores the resolution in whole pixels per metre, and adding 0.5 rounds it: 96 dpi is
    // 3779.53, stored as 3780.
    const auto per_metre = static_cast<png_uint_32>(options.dpi / 0.0254 + 0.5);
    lib::png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
    lib::png_write_info(png, info);
    // Four bytes a pixel has room for either layout; RGB rows use only the first three quarters.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(size.width) * 4);
    if (!empty()) {
        lib::cairo_surface_flush(m_surface->surface);
    }
    for (int y = 0; y < size.height; ++y) {
        if (empty()) {
            std::fill(row.begin(), row.end(), 0);
        } else {
            write_row(m_surface->row(y), size.width, m_channels, row.data());
        }
        lib::png_write_row(png, row.data());
    }
    lib::png_write_end(png, nullptr);
    return out;
}

std::vector<std::uint8_t> Picture::raw_rows() const {
    if (empty()) {
        return {};
    }
    if (canvas() == Canvas::DRAWING) {
        return rasterised().raw_rows();
    }
    lib::cairo_surface_flush(m_surface->surface);
    // One byte leads each row, so a row of 3 RGB pixels takes 1 + 9 = 10 bytes.
    const std::size_t row_bytes =
        1 + static_cast<std::size_t>(m_size.width) * channel_count(m_channels);
    std::vector<std::uint8_t> out(row_bytes * static_cast<std::size_t>(m_size.height));
    for (int y = 0; y < m_size.height; ++y) {
        std::uint8_t* row = out.data() + row_bytes * static_cast<std::size_t>(y);
        // In PNG image data a zero in this place means that the row is unfiltered.
        row[0] = 0;
        write_row(m_surface->row(y), m_size.width, m_channels, row + 1);
    }
    return out;
}

std::vector<std::uint8_t> deflate_bytes(std::span<const std::uint8_t> bytes, int level) {
    z_stream stream{};
    if (lib::deflateInit_(&stream, level, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) !=
        Z_OK) {
        throw std::bad_alloc();
    }
    // deflateBound gives the largest size the output can reach, so that one call with Z_FINISH can
    // complete the stream.
    std::vector<std::uint8_t> out(lib::deflateBound(&stream, static_cast<uLong>(bytes.size())));
    // zlib declares its input pointer without const but only reads through it.
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = lib::deflate(&stream, Z_FINISH);
    // The size is taken while the stream is still open, and the stream is ended before the status
    // is tested, so a failure does not leak its state.
    out.resize(stream.total_out);
    lib::deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return out;
}

}  // namespace tavri::support::raster
