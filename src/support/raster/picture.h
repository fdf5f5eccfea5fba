#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Pictures in memory: filled, composited, resized, written as PNG or as PDF pages. The only
// place besides font.h and pdf_document.h that touches the raster libraries.
namespace tavri::support::raster {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// A colour with straight (not premultiplied) alpha; 255 is opaque.
struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    bool operator==(const Rgba&) const = default;
};

// A picture without alpha channel is opaque everywhere; one with alpha may be transparent.
enum class Channels { RGB, RGBA };

// How a picture keeps what is drawn on it: as pixels, or as the drawing itself (the pictures
// pasted, the rectangles, the shaped text), which a PDF page keeps as vectors, images and
// selectable text. Both look the same once turned into pixels.
enum class Canvas { PIXELS, DRAWING };

// The PNG row filter: one fixed filter for every row, or libpng's adaptive choice per row.
// Sheets are large flat areas with a few drawings: unfiltered rows deflate fastest and, on
// them, smallest too (see bench/png_bench).
enum class RowFilter { NONE, SUB, UP, AVERAGE, PAETH, ADAPTIVE };

struct PngOptions {
    int compression = 6;
    int dpi = 192;
    RowFilter filter = RowFilter::NONE;
};

class Font;

class Picture {
public:
    // An empty picture (0 × 0): it draws nothing and nothing draws on it.
    Picture();
    // Negative sides count as 0. An RGB picture is filled opaque whatever the fill's alpha.
    Picture(Size size, Channels channels, Rgba fill, Canvas canvas = Canvas::PIXELS);
    ~Picture();
    Picture(Picture&&) noexcept;
    Picture& operator=(Picture&&) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The picture of a PNG file; absent when the bytes are not a PNG the library can read.
    [[nodiscard]] static std::optional<Picture> decode_png(std::span<const std::uint8_t> bytes);

    [[nodiscard]] Picture copy() const;
    [[nodiscard]] Size size() const { return m_size; }
    [[nodiscard]] int width() const { return m_size.width; }
    [[nodiscard]] int height() const { return m_size.height; }
    [[nodiscard]] bool empty() const { return m_size.width <= 0 || m_size.height <= 0; }
    [[nodiscard]] Channels channels() const { return m_channels; }
    [[nodiscard]] bool has_alpha() const { return m_channels == Channels::RGBA; }
    [[nodiscard]] Canvas canvas() const;
    // The colour at (x, y); transparent black outside the picture. A drawing is drawn whole for
    // each call: read many pixels of a drawing from its rasterised() copy.
    [[nodiscard]] Rgba pixel(int x, int y) const;
    // The picture as pixels: a drawing drawn, a pixel picture copied.
    [[nodiscard]] Picture rasterised() const;

    // The picture resized to `size`; the same channels and canvas. Pixels are resampled with
    // a Lanczos filter (3 lobes), a drawing is drawn scaled. A side of 0 or less gives an
    // empty picture.
    [[nodiscard]] Picture resized(Size size) const;

    // Alpha compositing at (x, y), cut at the edges. A foreground with alpha is laid over this
    // picture, which gains an alpha channel if it had none; an opaque foreground replaces the
    // pixels it covers, and this picture loses its alpha channel.
    void paste(const Picture& foreground, int x, int y);
    // Fills the rectangle (cut at the edges) with the colour: on pixels it replaces what was
    // there, on a drawing it is laid over it (the same for an opaque colour or a clear place).
    void fill_rect(int x, int y, int width, int height, Rgba colour);
    // Lays a rectangle with round corners of the radius over the picture: filled with `fill`,
    // and its outline `border_width` wide (centred on the edge) in `border` when that is above 0.
    void fill_round_rect(double x, double y, double width, double height, double radius, Rgba fill,
                         Rgba border, double border_width);
    // Draws the text with its top-left corner at (x, y) in the font and colour; each "\n"
    // starts a new line one font height lower.
    void draw_text(const Font& font, std::string_view text, double x, double y, Rgba colour);

    // The PNG file: RGB or RGBA as the picture, 8 bits per channel, the resolution in pHYs; a
    // drawing is drawn first.
    [[nodiscard]] std::vector<std::uint8_t> encode_png(const PngOptions& options = {}) const;
    // The rows of the PNG file before filtering (a filter byte of 0 and the pixels of each row),
    // as libpng would hand them to zlib; the floor that a PNG encoder works against.
    [[nodiscard]] std::vector<std::uint8_t> raw_rows() const;

    struct Surface;

private:
    friend class PdfDocument;

    Picture(std::unique_ptr<Surface> surface, Size size, Channels channels);

    std::unique_ptr<Surface> m_surface;
    Size m_size;
    Channels m_channels = Channels::RGBA;
};

// zlib's deflate of the bytes at the level; returns the compressed bytes.
[[nodiscard]] std::vector<std::uint8_t> deflate_bytes(std::span<const std::uint8_t> bytes,
                                                      int level);

}  // namespace tavri::support::raster
