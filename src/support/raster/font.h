#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "support/raster/picture.h"

// Text for pictures: a font file at a pixel size, shaped with HarfBuzz and drawn by Cairo
// through FreeType; the library's own sans-serif font when the file cannot be opened.
namespace tavri::support::raster {

class Font {
public:
    // The font file at `pixel_size` (at least 1); the default font at that size when the file
    // cannot be opened. Fonts of one file and size are made once per process and shared.
    [[nodiscard]] static Font load(const std::filesystem::path& file, int pixel_size);
    // The default font at `pixel_size`.
    [[nodiscard]] static Font default_font(int pixel_size);

    [[nodiscard]] bool is_default() const;
    [[nodiscard]] int pixel_size() const;
    // Ascent plus descent: the height of one line of text, whatever the text.
    [[nodiscard]] int line_height() const;
    // The width of the widest line and the height of all lines (line height × lines); (0, 0)
    // for the empty text.
    [[nodiscard]] Size measure(std::string_view text) const;
    // The text cut into lines no wider than `width` pixels as drawn (the widths come from the
    // same shaping): at blanks, which are dropped there, after a hyphen inside a word, before
    // and after CJK characters, and at every line feed. A word wider than a line is cut
    // between its graphemes, never inside one, and a line always holds at least one grapheme.
    // The lines are views into `text`; the empty text gives one empty line.
    [[nodiscard]] std::vector<std::string_view> wrap(std::string_view text, double width) const;

    struct Face;

private:
    friend class Picture;
    explicit Font(std::shared_ptr<const Face> face) : m_face(std::move(face)) {}

    std::shared_ptr<const Face> m_face;
};

}  // namespace tavri::support::raster
