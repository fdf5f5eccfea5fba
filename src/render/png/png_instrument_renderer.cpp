/*
 * Draws a single element of a sheet line as a picture: instruments as a touch grid or a gamepad
 * panel, lyrics, rules and repeat marks. Touch instruments are painted at the theme's own size,
 * scaled to the page, and only then given their run numbers, which are positioned by the same key
 * geometry that placed the icons. Gamepad drawings measure in units of one typical note size, so
 * panel, gaps and button positions stay in proportion. Fonts, digit measurements, parsers and the
 * plate colour are settled on demand, several of them in mutable members filled by const methods,
 * so one renderer must not be used from two threads at once.
 */
#include "render/png/png_instrument_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "model/element_dispatch.h"
#include "model/note.h"
#include "notation/factory.h"
#include "render/gamepad_panel.h"
#include "render/legible.h"
#include "render/run_label.h"
#include "support/raster/font.h"

namespace tavri::render::png {
namespace {

using support::raster::Channels;

// A colour the theme leaves out becomes opaque black, and a colour without alpha becomes opaque.
// The casts keep only the low eight bits, so channels are expected in 0 to 255.
Rgba to_rgba(const std::optional<model::theme::Colour>& colour) {
    if (!colour) {
        return {0, 0, 0, 255};
    }
    return {static_cast<std::uint8_t>(colour->red), static_cast<std::uint8_t>(colour->green),
            static_cast<std::uint8_t>(colour->blue),
            static_cast<std::uint8_t>(colour->alpha.value_or(255))};
}

// Under the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
// Sizes and positions share this one rounding, which keeps them from drifting apart by a pixel.
int nearest(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// In pixels. The second line of a double rule and the text under a rule are placed in multiples of
// it: with 2 they start at rows 8 and 12.
constexpr int RULE_THICKNESS = 2;

// The outline of a gamepad instrument's panel, in pixels.
constexpr double PANEL_BORDER = 1.5;

// The colours of the platform's empty instrument panel ("empty-harp"): inside, and its outline
// near the top edge. The themes draw gamepad panels as they draw the touch grid's.
struct PanelColours {
    Rgba fill;
    Rgba border;
};

// Samples the middle column twice: at half height for the fill and in row 1 for the outline. A
// panel under 3 pixels either way has no distinct inside to sample, so it gets the fixed colours,
// as does a missing one.
PanelColours panel_colours(const model::theme::ThemeFiles& files) {
    const PicturePtr panel = theme_picture(files, "empty-harp");
    if (!panel || panel->width() < 3 || panel->height() < 3) {
        return {{238, 242, 248, 255}, {197, 206, 220, 255}};
    }
    const Picture pixels = panel->rasterised();
    return {pixels.pixel(pixels.width() / 2, pixels.height() / 2),
            pixels.pixel(pixels.width() / 2, 1)};
}

}  // namespace

// The values are matched to the fields of PngColours by position, so a change of order there must
// be repeated here.
PngColours colours_of(const model::theme::PngSettings& settings) {
    return {to_rgba(settings.font_color), to_rgba(settings.dimmed_font_color),
            to_rgba(settings.harp_color), to_rgba(settings.text_bkg),
            to_rgba(settings.song_bkg),   to_rgba(settings.hr_color)};
}

// The product is rounded, not the factor: size 25 at 0.5 gives 12.5 and loads 12 pixels.
Font scaled_font(const model::theme::PngSettings& settings, int size, double r) {
    return Font::load(settings.font_path, nearest(size * r));
}

// The last letter of a name is part of its meaning: get_gamepad_gaps multiplies names ending in H
// by the note's width and the others by its height. A new gap must follow that naming.
const std::map<std::string, double, std::less<>>& PngInstrumentRenderer::gamepad_gaps() {
    // The pause is a little narrower than a quarter of a button.
    static const std::map<std::string, double, std::less<>> gaps{{"note-gapH", 0.43},
                                                                 {"note-gapV", 0.4},
                                                                 {"quaver-gapH", 0.2},
                                                                 {"line-gapV", 2.0},
                                                                 {"pauseH", 0.26999999999999996}};
    return gaps;
}

// The base takes the messages without a move because m_messages still needs them afterwards. The
// note renderer is built from m_messages and the base's locale, so m_messages must stay declared
// before it in the class: members are initialised in declaration order.
PngInstrumentRenderer::PngInstrumentRenderer(const model::theme::ThemeFiles& files,
                                             std::optional<std::string> locale,
                                             std::string harp_type,
                                             std::optional<model::GamepadLayout> gamepad,
                                             support::MessageSink messages,
                                             support::raster::Canvas canvas)
    : InstrumentRenderer(std::move(locale), messages),
      m_files(&files),
      m_harp_type(std::move(harp_type)),
      m_platform(files.platform),
      m_gamepad(gamepad),
      m_messages(std::move(messages)),
      m_canvas(canvas),
      m_colours(colours_of(files.png_settings())),
      m_note_renderer(files, gamepad, m_messages, get_locale()) {
    // Only the size is kept here; render_mobile_harp fetches the grid again when it paints.
    // Without a grid the size stays at its default, and key_rescale then falls back to 1.
    const PicturePtr grid = theme_picture(*m_files, "unhighlighted-" + m_harp_type);
    if (grid) {
        m_harp_size = grid->size();
    }
}

PicturePtr PngInstrumentRenderer::render(const model::LineElement& element, double rescale,
                                         std::optional<SizeD> max_size) {
    return model::render_element(*this, element, rescale, max_size);
}

Size PngInstrumentRenderer::get_gp_note_size(double rescale) {
    if (!m_gp_note_size) {
        m_gp_note_size = m_note_renderer.get_note_size(rescale);
    }
    return *m_gp_note_size;
}

// Sizes are counted in notes: the widest need is one column per frame, and the height follows the
// fullest frame. An element that is not a harp, or a harp with no frames or notes, counts as one
// note in one frame. A silent harp is a narrow strip: with notes 100 pixels wide it takes 27.
Size PngInstrumentRenderer::get_gamepad_size(const model::LineElement& element, double rescale) {
    const Size note = get_gp_note_size(rescale);
    const auto* harp = dynamic_cast<const model::Harp*>(&element);
    if (harp != nullptr && harp->get_is_silent()) {
        return {nearest(gamepad_gaps().at("pauseH") * note.width), note.height};
    }
    const int notes = harp != nullptr ? std::max(1, harp->get_max_num_by_frame()) : 1;
    const int frames = harp != nullptr ? std::max(1, harp->get_num_frames()) : 1;
    return {nearest(gamepad_panel::width(frames) * note.width),
            nearest(gamepad_panel::height(notes) * note.height)};
}

std::map<std::string, int, std::less<>> PngInstrumentRenderer::get_gamepad_gaps() {
    const Size note = get_gp_note_size();
    std::map<std::string, int, std::less<>> gaps;
    for (const auto& [name, gap] : gamepad_gaps()) {
        // With a note of 100 by 80 pixels, note-gapH becomes 43, note-gapV 32 and line-gapV 160.
        gaps[name] = nearest(gap * (name.ends_with('H') ? note.width : note.height));
    }
    return gaps;
}

// The text is measured at the font's own size and the result multiplied, so no second font is
// loaded; width and height are rounded separately.
Size PngInstrumentRenderer::get_text_size(const Font& font, std::string_view text, double rescale) {
    const Size size = font.measure(text);
    return {nearest(size.width * rescale), nearest(size.height * rescale)};
}

// Loads from font_path, whereas lyric_font loads from regular_font_path, so measurements made with
// one need not hold for text drawn with the other.
Font PngInstrumentRenderer::voice_font() const {
    return scaled_font(m_files->png_settings(), m_files->png_settings().voice_font_size);
}

std::pair<std::string, int> wrap_text(const Font& font, std::string_view text, double width,
                                      std::size_t max_lines) {
    // The lines must be views into the text itself: the cut below finds where a line starts by
    // subtracting the two data pointers. They are valid only as long as the caller's text.
    std::vector<std::string_view> lines = font.wrap(text, width);
    std::string last_line;
    if (max_lines > 0 && lines.size() > max_lines) {
        // The rest of the text from the last kept line on, cut to leave room for the mark.
        constexpr std::string_view MORE = "…";
        const std::string_view rest =
            text.substr(static_cast<std::size_t>(lines[max_lines - 1].data() - text.data()));
        last_line = std::string(font.wrap(rest, width - font.measure(MORE).width).front());
        last_line += MORE;
        lines.resize(max_lines - 1);
    }
    std::string joined;
    // Each line leaves a newline behind it. A cut last line is appended after that newline;
    // without a cut the final newline is surplus and is removed, which is why an empty result has
    // to be excluded first.
    for (const std::string_view line : lines) {
        joined.append(line);
        joined.push_back('\n');
    }
    if (!last_line.empty()) {
        joined += last_line;
        // Added for the count alone, since the text is already in joined. The last line was taken
        // out by the resize, so the number returned equals max_lines again.
        lines.emplace_back(last_line);
    } else if (!joined.empty()) {
        joined.pop_back();
    }
    return {joined, static_cast<int>(lines.size())};
}

// Lyrics are read, not looked for: the regular weight sets them apart from the bold headings.
Font PngInstrumentRenderer::lyric_font(const model::theme::PngSettings& settings, double rescale) {
    // The rescale goes into the font size only strictly between 0.3 and 3; outside that it is
    // ignored. A base of 30 gives 15 pixels at 0.5, but the full 30 at 0.2.
    const int base = settings.voice_font_size;
    const double r = (rescale > 0.3 && rescale < 3) ? rescale : 1.0;
    return Font::load(settings.regular_font_path, nearest(base * r));
}

Font PngInstrumentRenderer::rule_font(const model::theme::PngSettings& settings,
                                      const model::Ruler& ruler, double rescale) {
    // The comparison ignores case. The lambda takes an unsigned char because tolower is undefined
    // for negative values, which plain char can hold. An emphasis other than h1 or h2, the empty
    // one included, gets the ordinary font size.
    std::string emphasis = ruler.get_emphasis();
    std::transform(emphasis.begin(), emphasis.end(), emphasis.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const int size = emphasis == "h1"   ? settings.h1_font_size
                     : emphasis == "h2" ? settings.h2_font_size
                                        : settings.font_size;
    return scaled_font(settings, size, rescale);
}

PicturePtr PngInstrumentRenderer::render_harp(const model::Harp& harp, double rescale,
                                              std::optional<SizeD> max_size) {
    // The drawing is made at full size first and its dimensions then decide the scale, so the room
    // can only lower the requested rescale and never raise it. A picture of 400 by 300 asked for
    // at 1 in a room of 200 by 200 gets min(1, 0.5, 0.67) = 0.5. An empty picture is left out of
    // this, as its sides would be divisors.
    PicturePtr picture = m_gamepad ? render_gamepad_harp(harp) : render_mobile_harp(harp);
    if (max_size && !picture->empty()) {
        rescale = std::min(rescale, max_size->width / picture->width());
        rescale = std::min(rescale, max_size->height / picture->height());
    }
    PicturePtr shown = scaled(picture, rescale);
    // This first call, at scale 1, only asks whether there is anything to label; the one below
    // computes the real positions. Unlabelled instruments are thereby spared the copy.
    if (picture->empty() || get_run_labels(harp).empty()) {
        return shown;
    }
    // Run numbers are drawn on the scaled picture, at the size the page shows them.
    Picture labelled = shown->copy();
    // Taken from the finished widths and not from rescale, because the scaled picture has whole
    // pixels: 401 wide reduced to 200 is a scale of 0.4988, and labels placed at 0.5 would be
    // slightly off their keys.
    const double scale = static_cast<double>(labelled.width()) / picture->width();
    for (const RunLabelPlace& label : get_run_labels(harp, scale)) {
        draw_run_label(labelled, label);
    }
    return std::make_shared<const Picture>(std::move(labelled));
}

// Sizes are judged as a share of the grid's width. With five columns a key wider than a fifth of
// the grid, or narrower than a twentieth, is brought to 15.3 percent of it: on a grid of 500, a
// key of 150 is 0.3, so the factor is 0.153 / 0.3 = 0.51 and the key becomes about 76 pixels. A
// share of 0, from an unknown grid, gives 1 and so avoids a division by zero.
double PngInstrumentRenderer::key_rescale(int columns) const {
    const Size note = m_note_renderer.get_note_size();
    const double relative_width =
        m_harp_size.width > 0 ? static_cast<double>(note.width) / m_harp_size.width : 0;
    // Keys of a theme drawn far too large or too small for its grid are brought to a fair size.
    if (relative_width > 1.0 / columns || relative_width < 0.05) {
        return relative_width > 0 ? 0.153 / relative_width : 1;
    }
    return 1;
}

PngInstrumentRenderer::KeyPlace PngInstrumentRenderer::key_place(const model::Harp& harp,
                                                                 model::Coord coord) const {
    const Size note = m_note_renderer.get_note_size();
    const int columns = harp.get_num_columns();
    const int rows = harp.get_num_rows();
    // Insets are shares of the grid's width and height, and they grow with the square of the
    // aspect ratio relative to 5:3. At exactly 5:3 they are 0.13 and 0.17.
    const double relative = harp.get_aspect_ratio() / (5.0 / 3.0);
    const double a = relative * relative;
    const double x0 = 0.13 * a;
    const double y0 = 0.17 * a;
    // Centres are spread evenly between the two insets. On a grid 1000 pixels wide with five
    // columns at 5:3, the first is at 130, the step is 740 / 4 = 185, and column 2 falls on 500.
    // The divisors are columns - 1 and rows - 1, so the harp must have at least two of each.
    const double cx = (x0 + coord.column * (1 - 2 * x0) / (columns - 1)) * m_harp_size.width;
    const double cy = (y0 + coord.row * (1 - 2 * y0) / (rows - 1)) * m_harp_size.height;
    // The side uses the same factor that render_mobile_harp gives the note renderer, so labels are
    // sized against the key as it is drawn.
    return {static_cast<double>(nearest(cx - note.width / 2.0)),
            static_cast<double>(nearest(cy - note.height / 2.0)),
            static_cast<double>(scaled_side(note.width, key_rescale(columns)))};
}

PicturePtr PngInstrumentRenderer::render_mobile_harp(const model::Harp& harp) {
    const PicturePtr grid = theme_picture(*m_files, "unhighlighted-" + m_harp_type);
    const Size harp_size = grid ? grid->size() : m_harp_size;
    const auto W = harp_size.width;
    const auto H = harp_size.height;
    auto result = std::make_shared<Picture>(harp_size, Channels::RGB, m_colours.song_bkg, m_canvas);
    // Broken is tested before silent, so an instrument that is both shows the broken symbol.
    // Either case returns before the grid is pasted, which leaves the symbol alone on the song
    // background; if the theme lacks the symbol, only the background remains.
    if (harp.get_is_broken()) {
        if (const PicturePtr symbol = theme_picture(*m_files, "broken-symbol")) {
            result->paste(*symbol, (W - symbol->width()) / 2,
                          nearest((H - symbol->height()) / 2.0));
        }
        return result;
    }
    if (harp.get_is_silent()) {
        if (const PicturePtr symbol = theme_picture(*m_files, "silent-symbol")) {
            result->paste(*symbol, (W - symbol->width()) / 2, (H - symbol->height()) / 2);
        }
        return result;
    }
    if (grid) {
        result->paste(*grid, 0, 0);
    }
    // Depends on the number of columns alone, so one factor serves the whole instrument.
    const double rescale = key_rescale(harp.get_num_columns());
    for (int row = 0; row < harp.get_num_rows(); ++row) {
        for (int column = 0; column < harp.get_num_columns(); ++column) {
            const model::Note key = harp.get_note_from_coord({row, column});
            if (!key.is_highlighted()) {
                continue;  // the empty grid shows the keys at rest
            }
            // A key whose picture the theme lacks is left out; the note renderer said so.
            if (const PicturePtr icon = m_note_renderer.render(key, rescale, nullptr)) {
                // The corner is already a whole number, held as a double for the label arithmetic;
                // nearest only turns it back into an int here.
                const KeyPlace place = key_place(harp, {row, column});
                result->paste(*icon, nearest(place.x), nearest(place.y));
            }
        }
    }
    return result;
}

namespace {

// The rows of a line of text in the font that a digit inks: from the top of the line to the
// top of the digits, and their height. Measured once per font size, kept in `known`.
std::pair<int, int> digit_rows(const Font& font, DigitRows& known) {
    const auto key = std::pair(font.pixel_size(), font.is_default());
    if (const auto found = known.find(key); found != known.end()) {
        return found->second;
    }
    // The font's metrics do not tell where the ink lies, so a zero is drawn in opaque black on a
    // clear picture and its rows are scanned. The threshold on alpha skips faint smoothed edges.
    // Ink in rows 5 to 20 gives (5, 16).
    Picture probe(font.measure("0"), Channels::RGBA, {0, 0, 0, 0});
    probe.draw_text(font, "0", 0, 0, {0, 0, 0, 255});
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < probe.height(); ++y) {
        for (int x = 0; x < probe.width(); ++x) {
            if (probe.pixel(x, y).alpha > 96) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    // A font that leaves no row dark enough counts as inking the full line height, so callers
    // still get a usable height.
    const auto rows = top < 0 ? std::pair(0, font.line_height()) : std::pair(top, bottom - top + 1);
    known.emplace(key, rows);
    return rows;
}

// The run colour that a plate is filled with: that of the theme's tag.
Rgba run_colour(const model::theme::ThemeFiles& files) {
    // The centre pixel stands for the whole tag. A missing or empty tag has no such pixel, hence
    // the fixed colour.
    const PicturePtr tag = theme_picture(files, "run-tag");
    if (!tag || tag->empty()) {
        return {53, 60, 74, 255};
    }
    const Picture pixels = tag->rasterised();
    return pixels.pixel(pixels.width() / 2, pixels.height() / 2);
}

}  // namespace

// The smallest font whose digits ink as many rows as a reader needs on a page.
int PngInstrumentRenderer::legible_font_px() const {
    if (!m_legible_font_px) {
        const model::theme::PngSettings& settings = m_files->png_settings();
        // The search starts two sizes below the estimate and counts up, since rounding and the
        // font's own shape can move the real ink height off the nominal one. The limit of 200 ends
        // the loop for a font whose digits never reach the required height. The result depends
        // only on the theme, so it is found once.
        int px = static_cast<int>(std::ceil(legible::MIN_PNG_DIGIT_INK_PX / DIGIT_HEIGHT)) - 2;
        while (digit_rows(scaled_font(settings, px), m_digit_rows).second <
                   legible::MIN_PNG_DIGIT_INK_PX &&
               px < 200) {
            ++px;
        }
        m_legible_font_px = px;
    }
    return *m_legible_font_px;
}

std::vector<RunLabelPlace> PngInstrumentRenderer::get_run_labels(const model::Harp& harp,
                                                                 double scale) const {
    std::vector<RunLabelPlace> labels;
    // Only a touch drawing of a sounding instrument carries run numbers; render_harp relies on the
    // empty list to skip its labelling step.
    if (m_gamepad || harp.get_is_broken() || harp.get_is_silent()) {
        return labels;
    }
    const int rows = harp.get_num_rows();
    const int columns = harp.get_num_columns();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const std::string text = get_frame_label(harp.get_note_from_coord({row, column}));
            if (text.empty()) {
                continue;
            }
            KeyPlace key = key_place(harp, {row, column});
            // From here on the key is in scaled pixels, while the neighbours below come unscaled
            // from key_place. That is why the key's position is divided by scale again before the
            // distances are taken.
            key = {key.x * scale, key.y * scale, key.side * scale};
            // The nearest neighbour's key, across or down, bounds the plate.
            const KeyPlace across = key_place(harp, {row, column == 0 ? 1 : column - 1});
            const KeyPlace down = key_place(harp, {row == 0 ? 1 : row - 1, column});
            // The smaller of the two distances counts, because a round plate grows equally in both
            // directions. With scale 0.5 and neighbours 185 pixels across and 160 down, the pitch
            // is 80; for a key side of 50 that is 1.6 sides, less the plate gap.
            const double pitch = scale * std::min(std::abs(across.x - key.x / scale),
                                                  std::abs(down.y - key.y / scale));
            // The layout works in units of the key's side, so pixel limits are divided by the side
            // on the way in and its results multiplied by it below. The same pixel minimum thus
            // weighs more on a small key than on a large one.
            const RunLabelFit fit{.min_font = legible_font_px() / key.side,
                                  .margin = (legible::MIN_MARK_MARGIN + 1) / key.side,
                                  .room = pitch / key.side - PLATE_GAP};
            const RunLabelLayout layout = layout_run_label(text, fit);
            RunLabelPlace place{.coord = {row, column},
                                .text = text,
                                .layout = layout,
                                .key_x = key.x,
                                .key_y = key.y,
                                .key_side = key.side};
            // Fonts come in whole pixels, so the size is rounded and kept at 1 or more. The box
            // height uses this rounded size, while its width stays with the layout's.
            place.font_px = std::max(1, nearest(layout.font_size * key.side));
            place.width = layout.text_width * key.side;
            place.height = DIGIT_HEIGHT * place.font_px;
            place.x = key.x + layout.centre_x * key.side - place.width / 2;
            place.y = key.y + layout.digits_top * key.side;
            place.on_tag = layout.on_tag;
            place.tag_x = key.x + layout.tag_x * key.side;
            place.tag_y = key.y + layout.tag_y * key.side;
            place.tag_width = layout.tag_width * key.side;
            place.tag_height = layout.tag_height * key.side;
            place.on_plate = layout.on_plate;
            // A plate is centred on the key, unlike the tag, whose place comes from the layout.
            place.plate_x = key.x + 0.5 * key.side;
            place.plate_y = key.y + 0.5 * key.side;
            place.plate_diameter = layout.plate_diameter * key.side;
            place.plate_ring = layout.plate_ring * key.side;
            labels.push_back(std::move(place));
        }
    }
    return labels;
}

void PngInstrumentRenderer::draw_run_label(Picture& picture, const RunLabelPlace& label) const {
    if (label.on_plate) {
        // The edge, then the ring within it, then the fill within the ring.
        if (!m_run_colour) {
            m_run_colour = run_colour(*m_files);
        }
        const Rgba fill = *m_run_colour;
        const double edge = PLATE_EDGE * label.key_side;
        // A square whose corner radius is half its side is a circle. Each disc covers the middle
        // of the one before: with a plate of 40, an edge of 1 and a ring of 2, the diameters are
        // 40, 38 and 34, which leaves the wanted bands visible.
        const auto disc = [&](double diameter, Rgba colour) {
            picture.fill_round_rect(label.plate_x - diameter / 2, label.plate_y - diameter / 2,
                                    diameter, diameter, diameter / 2, colour, colour, 0);
        };
        disc(label.plate_diameter, fill);
        disc(label.plate_diameter - 2 * edge, m_colours.harp);
        disc(label.plate_diameter - 2 * (edge + label.plate_ring), fill);
    }
    if (label.on_tag) {
        // Pasted before the text so that the digits lie on top. Rounding could bring a tiny tag to
        // zero, hence the minimum of one pixel. Without a tag picture the digits are still drawn.
        if (const PicturePtr tag = theme_picture(*m_files, "run-tag")) {
            const Size size{std::max(1, nearest(label.tag_width)),
                            std::max(1, nearest(label.tag_height))};
            picture.paste(tag->resized(size), nearest(label.tag_x), nearest(label.tag_y));
        }
    }
    const Font font = scaled_font(m_files->png_settings(), label.font_px);
    // The measured ink corrects the nominal digit height, half the difference going above and half
    // below. For a label at y 100 and 12 high, with ink 10 high starting 4 rows down, the text is
    // drawn at 97 and its ink starts at 101.
    const auto [ink_top, ink_height] = digit_rows(font, m_digit_rows);
    // The digits' top goes to the label's top, whatever room the font keeps above them.
    const double top = label.y + (label.height - ink_height) / 2 - ink_top;
    // Each piece centred on its place, as the layout puts them before any squeeze.
    const double natural = label.layout.text_width / label.layout.squeeze * label.key_side;
    // The layout's width is the one after squeezing, so dividing by the squeeze restores the full
    // width: 30 at a squeeze of 0.75 was 40. This is the left edge of that full width around the
    // same centre.
    const double left = label.key_x + label.layout.centre_x * label.key_side - natural / 2;
    // Piece positions are relative to the left edge, so the same code draws straight onto the
    // picture, starting at left, or into a separate picture, starting at 0.
    const auto draw_pieces = [&](Picture& target, double x0, double y0) {
        for (const LabelPiece& piece : label.layout.pieces) {
            const double centre = label.key_x + piece.centre_x * label.key_side - left;
            target.draw_text(font, piece.text, x0 + centre - font.measure(piece.text).width / 2.0,
                             y0, m_colours.harp);
        }
    };
    if (label.layout.squeeze >= 1) {
        draw_pieces(picture, left, top);
        return;
    }
    // Too wide for its place: drawn at its size, then squeezed across.
    const int height = font.line_height();
    // The background is clear so that only the digits reach the plate or tag underneath. Only the
    // width is changed when it is pasted; the height stays, which keeps the digits as tall as
    // legibility asks.
    Picture text({std::max(1, nearest(natural)), height}, Channels::RGBA, {0, 0, 0, 0}, m_canvas);
    draw_pieces(text, 0, 0);
    picture.paste(text.resized({std::max(1, nearest(label.width)), height}), nearest(label.x),
                  nearest(top));
}

PicturePtr PngInstrumentRenderer::render_gamepad_harp(const model::Harp& harp) {
    const Size note = get_gp_note_size();
    // A broken instrument is kept out of this branch, so the broken symbol wins over the pause
    // here as in the touch drawing.
    if (harp.get_is_silent() && !harp.get_is_broken()) {
        return render_gamepad_pause();
    }
    const Size size = get_gamepad_size(harp);
    if (harp.get_is_broken()) {
        auto result = std::make_shared<Picture>(size, Channels::RGB, m_colours.song_bkg, m_canvas);
        if (const PicturePtr symbol = theme_picture(*m_files, "broken-symbol")) {
            result->paste(*symbol, nearest((size.width - symbol->width()) / 2.0),
                          nearest((size.height - symbol->height()) / 2.0));
        }
        return result;
    }
    // Clear around the panel's round corners.
    auto result = std::make_shared<Picture>(size, Channels::RGBA, Rgba{0, 0, 0, 0}, m_canvas);
    // The buttons on a panel as large as the picture, in the colours of the theme's panel.
    const PanelColours panel = panel_colours(*m_files);
    // The rectangle is inset by half the outline, 0.75 pixels on each side, so that an outline
    // centred on its edge is not cut off by the picture's border.
    result->fill_round_rect(PANEL_BORDER / 2, PANEL_BORDER / 2, size.width - PANEL_BORDER,
                            size.height - PANEL_BORDER, gamepad_panel::CORNER * note.width,
                            panel.fill, panel.border, PANEL_BORDER);
    const notation::NoteParser& parser = gamepad_parser(harp.get_shape());
    // Counts the columns drawn, not the frames: a frame without highlighted keys does not advance
    // it. Frames with 2, 0 and 1 keys fill columns 0 and 1 with no hole between them.
    int column = 0;
    for (const int frame : harp.get_highlighted_frames()) {
        const std::vector<model::Coord> coords = harp.get_highlighted_coords(frame);
        if (coords.empty()) {
            continue;
        }
        const double x = gamepad_panel::column_x(column) * note.width;
        int row = 0;
        for (const model::Coord coord : coords) {
            const PicturePtr button =
                m_note_renderer.render(harp.get_note_from_coord(coord), 1, &parser);
            if (button) {
                result->paste(*button, nearest(x),
                              nearest(gamepad_panel::row_y(row) * note.height));
            }
            // Advances even when the theme has no picture for the button, so the remaining buttons
            // keep their rows.
            ++row;
        }
        ++column;
    }
    return result;
}

PicturePtr PngInstrumentRenderer::render_gamepad_pause() {
    const PicturePtr symbol = theme_picture(*m_files, "silent-symbol");
    if (!symbol) {
        return std::make_shared<Picture>();
    }
    // Only the width is reduced, which crops nothing but narrows the symbol itself: 100 by 80
    // becomes 27 by 80.
    const Size size{nearest(symbol->width() * gamepad_gaps().at("pauseH")), symbol->height()};
    if (size == symbol->size()) {
        return symbol;
    }
    // One pause picture per symbol: it is drawn for every rest of a gamepad song. Per thread,
    // as the symbols are (picture_cache.h).
    thread_local std::map<const Picture*, std::pair<PicturePtr, PicturePtr>> pauses;
    // The key is the symbol's address, so the entry also holds the symbol. While it is held, the
    // address cannot be reused by another picture and lead to the wrong pause. Entries last until
    // the thread ends and serve every renderer on it.
    auto& entry = pauses[symbol.get()];
    if (!entry.second) {
        entry = {symbol, std::make_shared<const Picture>(symbol->resized(size))};
    }
    return entry.second;
}

// Parsers are made on first use, one for each number of rows and columns. The map owns them
// through pointers, so a returned reference stays valid when later shapes are added. The gamepad
// layout is dereferenced, so this may only be called when there is one.
const notation::NoteParser& PngInstrumentRenderer::gamepad_parser(model::Shape shape) {
    auto& parser = m_gamepad_parsers[{shape.rows, shape.columns}];
    if (!parser) {
        parser = notation::make_note_parser(
            *m_gamepad, notation::NoteParserArgs{.locale = get_locale(), .shape = shape});
    }
    return *parser;
}

PicturePtr PngInstrumentRenderer::get_repeat_png(const model::LineElement& element, SizeD fit_size,
                                                 double rescale) {
    const auto* harp = dynamic_cast<const model::Harp*>(&element);
    const int count = element.get_repeat();
    if (m_gamepad && harp != nullptr && harp->get_is_silent()) {
        const PicturePtr pause = render_gamepad_pause();
        // One less than the count, as the mark shows the repetitions beyond the first: a count of
        // 3 gives two symbols, and a count of 1 a picture with no width.
        const int copies = std::max(0, count - 1);
        auto result = std::make_shared<Picture>(Size{copies * pause->width(), pause->height()},
                                                Channels::RGBA, Rgba{0, 0, 0, 0}, m_canvas);
        for (int i = 0; i < copies; ++i) {
            result->paste(*pause, i * pause->width(), 0);
        }
        return scaled(result, rescale);
    }
    const std::string text = fmt::format("x{}", count);
    const int font_size = m_files->png_settings().harp_font_size;
    const Font font = scaled_font(m_files->png_settings(), font_size);
    const Size size = font.measure(text);
    auto result = std::make_shared<Picture>(size, Channels::RGBA, m_colours.text_bkg, m_canvas);
    // The position comes to minus 5 percent of the height, which lifts the text a little: 2 pixels
    // for a height of 40.
    result->draw_text(font, text, 0, size.height - 1.05 * size.height, m_colours.font);
    if (size.width > 0 && size.height > 0) {
        // The 1.0 in the list keeps a small mark from being enlarged to fill the room. A mark of
        // 80 by 40 in a room of 60 by 50 gets min(1, 0.75, 1.25) = 0.75 on top of the rescale.
        rescale *= std::min({1.0, fit_size.width / size.width, fit_size.height / size.height});
    }
    // Shrunk to fit, but never below the size a player reads at a glance.
    if (font_size > 0) {
        // Applied after the fit, so legibility wins and the mark can exceed fit_size. The test on
        // font_size guards the division.
        rescale = std::max(rescale, legible::MIN_PNG_FONT_PX / font_size);
    }
    const PicturePtr mark = scaled(result, rescale);
    // The mark keeps room after it, so that it never touches the next instrument; on a
    // gamepad it is as high as the instrument and stands beside its first row of buttons.
    const bool beside_first_row = m_gamepad && harp != nullptr && !harp->get_is_broken();
    const int height =
        beside_first_row ? std::max(mark->height(), nearest(fit_size.height)) : mark->height();
    auto placed =
        std::make_shared<Picture>(Size{mark->width() + legible::MARK_CLEARANCE_PX, height},
                                  Channels::RGBA, Rgba{0, 0, 0, 0}, m_canvas);
    int y = 0;
    if (beside_first_row) {
        // The middle of the first row lies the padding plus half a note below the panel's top.
        // Dividing by the panel's height in notes makes that a share, which then applies to the
        // fitted height whatever its scale.
        const double row_middle = fit_size.height * (gamepad_panel::PADDING + 0.5) /
                                  gamepad_panel::height(harp->get_max_num_by_frame());
        // The height is at least the mark's own, so the upper bound is never negative and the
        // clamp's range is valid. A mark taller than half the row's offset is pushed down to start
        // at 0.
        y = std::clamp(nearest(row_middle - mark->height() / 2.0), 0, height - mark->height());
    }
    placed->paste(*mark, 0, y);
    return placed;
}

PicturePtr PngInstrumentRenderer::render_voice(const model::Voice& voice, double rescale,
                                               std::optional<SizeD> max_size) {
    const Font font = lyric_font(m_files->png_settings(), rescale);
    // A lyric is wrapped to the room's width, so that its picture is never wider than the page.
    const std::string lyric = max_size
                                  ? wrap_text(font, voice.get_lyric(true), max_size->width).first
                                  : voice.get_lyric(true);
    const Size size = font.measure(lyric);
    // A lyric that is empty once its tags are gone draws nothing and takes no room.
    if (size.width <= 0 || size.height <= 0) {
        return std::make_shared<Picture>();
    }
    auto result = std::make_shared<Picture>(size, Channels::RGBA, m_colours.text_bkg, m_canvas);
    result->draw_text(font, lyric, 0, 0, m_colours.font);
    if (max_size) {
        // The font already carries the rescale, so with a room the value is replaced by a pure
        // shrink factor. Wrapping has dealt with the width, which leaves mostly the height to
        // bring this below 1.
        rescale = std::min({1.0, max_size->width / size.width, max_size->height / size.height});
    }
    return scaled(result, rescale);
}

PicturePtr PngInstrumentRenderer::render_ruler(const model::Ruler& ruler, double rescale,
                                               std::optional<SizeD> max_size) {
    // Without a room the size is zero in both directions, so a rule has no length of its own and
    // needs max_size to be visible.
    const SizeD room = max_size.value_or(SizeD{});
    auto result = std::make_shared<Picture>(Size{nearest(room.width), nearest(room.height)},
                                            Channels::RGBA, m_colours.text_bkg, m_canvas);
    const int length = nearest(room.width);
    const std::string code = ruler.text_form();
    if (code == "__") {
        result->fill_rect(0, 0, length, RULE_THICKNESS, m_colours.rule);
    } else if (code == "--") {
        // Dashes and gaps are equally long, a two-hundredth of the length each: 1000 pixels give
        // dashes of 5 every 10. The minimum of 1 matters below 200 pixels, where a dash of 0 would
        // keep the loop from advancing.
        const int dash = std::max(1, length / 200);
        for (int x = 0; x < length; x += 2 * dash) {
            result->fill_rect(x, 0, dash, RULE_THICKNESS, m_colours.rule);
        }
    } else if (code == "==") {
        result->fill_rect(0, 0, length, RULE_THICKNESS, m_colours.rule);
        result->fill_rect(0, 4 * RULE_THICKNESS, length, RULE_THICKNESS, m_colours.rule);
    } else {
        throw std::out_of_range(fmt::format("'{}'", code));
    }
    if (!ruler.get_text().empty()) {
        const Font font = rule_font(m_files->png_settings(), ruler, rescale);
        // The text is wrapped to the room's width, but the picture's height was fixed from the
        // room beforehand and does not grow with the number of lines.
        result->draw_text(font, wrap_text(font, ruler.get_text(), room.width).first, 0,
                          6 * RULE_THICKNESS, m_colours.font);
    }
    return result;
}

PicturePtr PngInstrumentRenderer::render_layer(const model::Layer& layer, double rescale,
                                               std::optional<SizeD> max_size) {
    // A layer is passed on as a ruler, so the same codes, fonts and exception apply to it.
    return render_ruler(layer, rescale, max_size);
}

}  // namespace tavri::render::png
