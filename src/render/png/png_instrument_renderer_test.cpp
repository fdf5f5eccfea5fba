/*
 * Draws harps, drums, rules and lyrics and checks the results by reading back pixels, sizes and
 * label positions, with no stored reference pictures. A typical test builds a renderer through the
 * fixture, renders an element from the song fixtures and compares it with the theme's own pictures
 * or with sizes worked out from one button. Renderers built by make and make_from add their
 * reports to one shared list, so a test can demand silence or an exact message; those built
 * directly print instead. The free helpers reduce pictures and labels to boxes, counts and numbers
 * for the assertions.
 */
#include "render/png/png_instrument_renderer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "model/instruments.h"
#include "model/theme_assets.h"
#include "render/legible.h"
#include "render/png/png_song_renderer.h"
#include "render/testing/song_fixtures.h"
#include "support/output.h"
#include "support/testing/temp_dir.h"

namespace tavri::render::png {
namespace {

using testing::icon;
using testing::Key;

// The smallest rectangle holding every pixel where the two pictures differ: left, top,
// right, bottom (inclusive); all -1 when they are the same.
struct Box {
    // Pixel indices start at 0, so -1 can stand for "no difference found"; tests look at left
    // alone to tell the two cases apart.
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
    // The midpoint of two inclusive indices: columns 10 to 13 give 11.5, half a pixel less than
    // the middle of the area they cover. The tolerances of the tests absorb this.
    [[nodiscard]] double centre_x() const { return (left + right) / 2.0; }
    [[nodiscard]] double centre_y() const { return (top + bottom) / 2.0; }
};

// Compares exact colours over the size of the first picture only, so the second must be at least
// as large. Tests that are not sure of this compare the sizes first.
Box difference(const Picture& a, const Picture& b) {
    Box box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y)) {
                continue;
            }
            // std::min would keep the starting -1 for good, so the first difference sets left
            // outright. For right, std::max can start from -1.
            box.left = box.left < 0 ? x : std::min(box.left, x);
            box.right = std::max(box.right, x);
            // Rows are scanned downwards: the first row with a difference is the top, and the
            // latest one seen is the bottom.
            box.top = box.top < 0 ? y : box.top;
            box.bottom = y;
        }
    }
    return box;
}

// The picture laid over a song background, as an instrument drawing shows it.
Picture on_background(const Picture& picture, Rgba background) {
    Picture result(picture.size(), support::raster::Channels::RGB, background);
    result.paste(picture, 0, 0);
    return result;
}

// GoogleTest builds a new fixture for each test, so the message list starts empty every time. The
// renderers refer to the fixture's theme files and message list and must not outlive it.
class PngInstrumentRendererTest : public ::testing::Test {
protected:
    // Anything reported while the theme is looked up is printed, not collected, so m_messages
    // holds only what a renderer said.
    [[nodiscard]] const model::theme::ThemeFiles& files(std::string_view platform = "mobile",
                                                        std::string_view theme = "light") const {
        return m_assets.files(theme, platform, support::print);
    }
    // Reads the settings of the mobile platform whatever platform a test renders for; only tests
    // of touch instruments use it.
    [[nodiscard]] PngColours colours(std::string_view theme = "light") const {
        return colours_of(files("mobile", theme).png_settings());
    }

    // Without a gamepad layout the instrument is drawn as a touch one. Gamepad tests pass a
    // platform and a layout that belong together.
    PngInstrumentRenderer make(std::string type = "harp", std::string_view platform = "mobile",
                               std::optional<model::GamepadLayout> gamepad = std::nullopt) {
        return make_from(files(platform), std::move(type), gamepad);
    }
    // Takes the theme files from the caller, which lets a test use an incomplete theme of its own.
    // They have to stay alive as long as the renderer.
    PngInstrumentRenderer make_from(const model::theme::ThemeFiles& theme_files,
                                    std::string type = "harp",
                                    std::optional<model::GamepadLayout> gamepad = std::nullopt) {
        return PngInstrumentRenderer(
            theme_files, "en_US", std::move(type), gamepad,
            [this](std::string_view line) { m_messages.emplace_back(line); });
    }

    const model::theme::ThemeAssets m_assets{model::theme::default_resource_root(), support::print,
                                             "en_US"};
    std::vector<std::string> m_messages;
};

// Subtracting the empty grid from the drawing leaves the sounding key alone. A change at any other
// key would stretch the box past the size of one key, so the size limits also prove that the keys
// at rest were left as they are.
TEST_F(PngInstrumentRendererTest, SoundingKeyIconSitsAtItsKeyCentre) {
    // Key centres at 0.13…0.87 of the width and 0.17…0.83 of the height on a harp; on a drum at
    // 0.1872…0.8128 and 0.2448…0.7552. Keys at rest are the empty grid's own.
    const struct {
        std::string type;
        model::Coord coord;
        double centre_x;
        double centre_y;
    } cases[] = {
        {"harp", {0, 0}, 0.13, 0.17},     {"harp", {1, 2}, 0.5, 0.5},
        {"harp", {2, 4}, 0.87, 0.83},     {"drum", {0, 0}, 0.1872, 0.2448},
        {"drum", {1, 3}, 0.8128, 0.7552},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + std::to_string(c.coord.row) + std::to_string(c.coord.column));
        PngInstrumentRenderer renderer = make(c.type);
        // The fixture builds a harp unless told otherwise, so a drum has to be named as the
        // template argument.
        const auto played = c.type == "harp" ? icon({{c.coord}}) : icon<model::Drum>({{c.coord}});
        const PicturePtr grid = theme_picture(files(), "unhighlighted-" + c.type);
        const PicturePtr picture = renderer.render(*played, 1, std::nullopt);
        ASSERT_EQ(picture->size(), grid->size());
        const Box box = difference(*picture, on_background(*grid, colours().song_bkg));
        // With no difference the box stays at -1 and its centre would mean nothing, so the test
        // stops here.
        ASSERT_GE(box.left, 0);
        const Size key = theme_picture(files(), "A-root")->size();
        // right - left is one less than the number of columns, so the box may be one pixel wider
        // than the key picture. The same holds for the height.
        EXPECT_LE(box.right - box.left, key.width);
        EXPECT_LE(box.bottom - box.top, key.height);
        EXPECT_NEAR(box.centre_x(), c.centre_x * grid->width(), 3);
        EXPECT_NEAR(box.centre_y(), c.centre_y * grid->height(), 3);
    }
    EXPECT_TRUE(m_messages.empty());
}

// The background here is one flat colour, so any trace of the grid would widen the box beyond the
// symbol or pull its centre away.
TEST_F(PngInstrumentRendererTest, SilentAndBrokenHarpsShowTheirSymbolCentredWithoutGrid) {
    const struct {
        bool broken;
        std::string symbol;
    } cases[] = {{false, "silent-symbol"}, {true, "broken-symbol"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        PngInstrumentRenderer renderer = make();
        const auto harp = c.broken ? testing::broken() : icon({});
        const PicturePtr picture = renderer.render(*harp, 1, std::nullopt);
        const Size size = renderer.get_harp_size();
        ASSERT_EQ(picture->size(), size);
        const Picture background(size, support::raster::Channels::RGB, colours().song_bkg);
        const Box box = difference(*picture, background);
        const Size symbol = theme_picture(files(), c.symbol)->size();
        // The + 1 turns inclusive edges into a true width: here, unlike for a sounding key, no
        // spare pixel is allowed.
        EXPECT_LE(box.right - box.left + 1, symbol.width);
        EXPECT_NEAR(box.centre_x(), size.width / 2.0, 2);
        EXPECT_NEAR(box.centre_y(), size.height / 2.0, 2);
    }
}

TEST_F(PngInstrumentRendererTest, GamepadInstrumentsGrowWithFramesAndChords) {
    PngInstrumentRenderer renderer = make("harp", "playstation", model::GamepadLayout::PS1);
    const Size note = renderer.get_gp_note_size();
    // A button of width 0 would make every expected width 0 as well, and the comparisons would
    // prove nothing.
    ASSERT_GT(note.width, 0);
    const struct {
        std::string name;
        std::unique_ptr<model::LineElement> element;
        Size size;
    } cases[] = {
        {"run of three",
         icon({{{0, 0}, 0}, {{0, 1}, 1}, {{0, 2}, 2}}),
         {static_cast<int>(std::nearbyint(3.36 * note.width)),
          static_cast<int>(std::nearbyint(1.24 * note.height))}},
        {"chord of three",
         icon({{{0, 0}}, {{1, 0}}, {{2, 0}}}),
         {static_cast<int>(std::nearbyint(1.24 * note.width)),
          static_cast<int>(std::nearbyint(3.4 * note.height))}},
        {"pause", icon({}), {static_cast<int>(std::nearbyint(0.27 * note.width)), note.height}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renderer.get_gamepad_size(*c.element), c.size);
        // The pause is checked by its measured size alone; runs and chords must also come out of
        // render at the size that was announced.
        if (c.name != "pause") {
            EXPECT_EQ(renderer.render(*c.element, 1, std::nullopt)->size(), c.size);
        }
    }
    // Four rests in a row: the repeat mark shows the three more as pause symbols.
    const auto rest = icon({}, 4);
    // This is the first of the four rests, so its size is the unit for the three that the mark
    // adds.
    const PicturePtr pause = renderer.render(*rest, 1, std::nullopt);
    // The room of 1000 by 1000 is meant to be ample, so that the mark is compared at its natural
    // size.
    const PicturePtr repeat = renderer.get_repeat_png(*rest, {1000, 1000}, 1);
    EXPECT_EQ(repeat->size(), (Size{3 * pause->width(), pause->height()}));
    EXPECT_TRUE(m_messages.empty());
}

// Dashes and gaps are equally long, so the pattern repeats every two dashes. For a dash of 10,
// columns 0, 9, 20 and 49 must be coloured and 10, 19 and 30 clear: both ends of the first dash
// and gap, then samples further along to catch a drifting period. For a dash of 1 the same
// formulas give 0, 2 and 4 against 1 and 3.
TEST_F(PngInstrumentRendererTest, DashedRuleDashLengthFollowsItsWidth) {
    const struct {
        double width;
        int dash;
    } cases[] = {{2000, 10}, {100, 1}};
    PngInstrumentRenderer renderer = make();
    const Rgba rule = colours().rule;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const PicturePtr picture = renderer.render(*testing::rule(), 1, SizeD{c.width, 20});
        ASSERT_EQ(picture->width(), static_cast<int>(c.width));
        for (const int x : {0, c.dash - 1, 2 * c.dash, 5 * c.dash - 1}) {
            EXPECT_EQ(picture->pixel(x, 1), rule) << x;
        }
        for (const int x : {c.dash, 2 * c.dash - 1, 3 * c.dash}) {
            EXPECT_EQ(picture->pixel(x, 1).alpha, 0) << x;
        }
        // Column 0 lies under a dash, so a clear pixel here shows that the line ends at row 1.
        EXPECT_EQ(picture->pixel(0, 2).alpha, 0);
    }
}

TEST_F(PngInstrumentRendererTest, LyricsShrinkToFitButAreNeverEnlarged) {
    PngInstrumentRenderer renderer = make();
    const auto long_lyric = testing::lyric("a rather long lyric that cannot fit");
    const PicturePtr natural = renderer.render(*long_lyric, 1, std::nullopt);
    const PicturePtr shrunk = renderer.render(*long_lyric, 1, SizeD{100, 100});
    // The lyric must be too wide to begin with, or the next check would pass without any
    // shrinking.
    EXPECT_GT(natural->width(), 100);
    EXPECT_LE(shrunk->width(), 100);
    const auto short_lyric = testing::lyric("la");
    const PicturePtr kept = renderer.render(*short_lyric, 1, SizeD{2000, 1000});
    // Rendering without a given size yields the natural size, and a room far larger than the text
    // must give the same.
    EXPECT_EQ(kept->size(), renderer.render(*short_lyric, 1, std::nullopt)->size());
    // Tags with no text between them leave nothing to draw; the result is an empty picture, not a
    // null pointer.
    EXPECT_TRUE(renderer.render(*testing::lyric("<b></b>"), 1, SizeD{100, 100})->empty());
}

// The numbers of every label, ascending: a run of n notes must give 1 to n, each once.
std::vector<int> numbers_of(const std::vector<RunLabelPlace>& labels) {
    // The fixture's reader takes numbers out of text elements, so each label is wrapped in one. A
    // label "1·3" counts as both 1 and 3.
    std::string texts;
    for (const RunLabelPlace& label : labels) {
        texts += fmt::format("<text>{}</text>", label.text);
    }
    return testing::frame_numbers_in(texts);
}

// Pixels nearer the colour than the keys of a run are, inside the rectangle (small text is
// smoothed).
int pixels_of(const Picture& picture, Rgba colour, double x, double y, double width,
              double height) {
    // The distance is the sum of the three channel differences, ignoring alpha. Against black, a
    // grey of 80 is at 240 and counts, while one of 84 is at 252 and does not.
    const auto near = [](Rgba a, Rgba b) {
        return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) <
               250;
    };
    int found = 0;
    // The rectangle grows outwards to whole pixels, so an edge that falls inside a pixel loses
    // nothing: x 10.4 with width 3.2 covers columns 10 to 13.
    for (int py = static_cast<int>(y); py < static_cast<int>(std::ceil(y + height)); ++py) {
        for (int px = static_cast<int>(x); px < static_cast<int>(std::ceil(x + width)); ++px) {
            found += near(picture.pixel(px, py), colour) ? 1 : 0;
        }
    }
    return found;
}

// A label on a tag takes up the whole tag, any other just its text. The spans are left, top,
// right, bottom, and the comparison is strict, so rectangles that merely touch do not overlap.
bool overlap(const RunLabelPlace& a, const RunLabelPlace& b) {
    const auto span = [](const RunLabelPlace& l) {
        return l.on_tag
                   ? std::array{l.tag_x, l.tag_y, l.tag_x + l.tag_width, l.tag_y + l.tag_height}
                   : std::array{l.x, l.y, l.x + l.width, l.y + l.height};
    };
    const auto p = span(a);
    const auto q = span(b);
    return p[0] < q[2] && q[0] < p[2] && p[1] < q[3] && q[1] < p[3];
}

// Goes from the labels to the pixels: the labels must hold each number of the run once, fit the
// picture, stay apart from each other, and be found as ink in both ways of drawing.
TEST_F(PngInstrumentRendererTest, EveryPressOfATouchRunIsWrittenOnItsKey) {
    const struct {
        std::string type;
        std::vector<model::Coord> keys;
    } cases[] = {
        {"harp", testing::trill_keys()},      {"harp", testing::stepping_keys(7)},
        {"harp", testing::stepping_keys(10)}, {"harp", testing::stepping_keys(16)},
        {"drum", testing::trill_keys()},      {"harp", testing::two_key_trill(16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} of {}", c.type, c.keys.size()));
        PngInstrumentRenderer renderer = make(c.type);
        const auto run =
            c.type == "drum" ? testing::run_of<model::Drum>(c.keys) : testing::run_of(c.keys);
        // A drum is a harp too, so one cast serves both types; on any other element the reference
        // cast would throw and fail the test.
        const auto& harp = dynamic_cast<const model::Harp&>(*run);
        const std::vector<RunLabelPlace> labels = renderer.get_run_labels(harp);
        EXPECT_EQ(numbers_of(labels), testing::one_to(static_cast<int>(c.keys.size())));

        const PicturePtr picture = renderer.render(*run, 1, std::nullopt);
        // The PDF booklet draws the same labels as text on a drawing.
        PngInstrumentRenderer drawing(files(), "en_US", c.type, std::nullopt, support::print,
                                      support::raster::Canvas::DRAWING);
        // Turned into pixels so that the drawing can be searched with the same rectangles. The
        // labels come from the pixel renderer, so this also demands that both put the numbers in
        // the same places.
        const Picture drawn = drawing.render(*run, 1, std::nullopt)->rasterised();
        const Size size = renderer.get_harp_size();
        for (const RunLabelPlace& label : labels) {
            SCOPED_TRACE(label.text);
            // In the picture, and written there in the page colour over the run colour.
            EXPECT_GE(label.x, 0);
            EXPECT_LE(label.x + label.width, size.width);
            if (label.on_tag) {
                EXPECT_GE(label.tag_x, 0);
                EXPECT_LE(label.tag_x + label.tag_width, size.width);
                // Half a pixel is allowed at the lower edge, as label positions are fractions
                // while the picture's height is whole.
                EXPECT_LE(label.tag_y + label.tag_height, size.height + 0.5);
            }
            for (const Picture* written : {picture.get(), &drawn}) {
                EXPECT_GT(pixels_of(*written, colours().harp, label.x, label.y, label.width,
                                    label.height),
                          0);
            }
            for (const RunLabelPlace& other : labels) {
                // Compares addresses, not contents, so a label is skipped only against itself and
                // two equal labels would still be caught as overlapping.
                if (&other != &label) {
                    EXPECT_FALSE(overlap(label, other)) << other.text;
                }
            }
        }
    }
    // A1-B1-A1-B1: both numbers of each key.
    PngInstrumentRenderer renderer = make();
    // Labels belong to keys, not to presses: four presses on two keys give two labels, each
    // joining its numbers with a middle dot.
    const auto trill = testing::run_of(testing::trill_keys());
    const auto labels = renderer.get_run_labels(dynamic_cast<const model::Harp&>(*trill));
    ASSERT_EQ(labels.size(), 2U);
    EXPECT_EQ(labels[0].coord, (model::Coord{0, 0}));
    EXPECT_EQ(labels[0].text, "1·3");
    EXPECT_EQ(labels[1].coord, (model::Coord{1, 0}));
    EXPECT_EQ(labels[1].text, "2·4");
    // Chords and gamepads carry no numbers.
    EXPECT_TRUE(
        renderer.get_run_labels(dynamic_cast<const model::Harp&>(*icon({{{0, 0}}}))).empty());
}

// A quick run over every key of a touch instrument, and round again: single numbers, two
// digits, and keys pressed twice ("1·9").
template <class Instrument>
std::unique_ptr<model::LineElement> round_run(int length) {
    // Built only to be asked for its rows and columns, so the run fits whichever instrument is
    // given.
    const Instrument shape;
    std::vector<model::Coord> keys;
    for (int i = 0; i < length; ++i) {
        // Fills row by row and starts again after the last key. On a drum with 2 rows of 4, press
        // 9 has i = 8: row (8 / 4) % 2 = 0, column 0, the key of press 1, hence "1·9".
        keys.push_back(
            {(i / shape.get_num_columns()) % shape.get_num_rows(), i % shape.get_num_columns()});
    }
    return testing::run_of<Instrument>(keys);
}

// From 0 for equal colours to 765 for black against white; alpha is ignored.
int colour_distance(Rgba a, Rgba b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// The numbers of a quick run as a PNG page shows them (and the PDF booklet, which draws the
// same page as a drawing), at every page shape, in both themes: digits whose ink is at least
// the legible height, on a plate whose ring they keep clear of.
TEST_F(PngInstrumentRendererTest, RunNumbersAreLegibleAtThePageSize) {
    // The song page serves only to find the scale a real page would use; the instrument is then
    // drawn at that scale and its digits are measured inside each plate.
    for (const std::string theme : {"light", "dark"}) {
        for (const model::AspectRatio ratio :
             {model::AspectRatio::WIDESCREEN, model::AspectRatio::OLDTV, model::AspectRatio::SQUARE,
              model::AspectRatio::A4, model::AspectRatio::VERTPANEL}) {
            for (const std::string type : {"harp", "drum"}) {
                for (const auto canvas :
                     {support::raster::Canvas::PIXELS, support::raster::Canvas::DRAWING}) {
                    SCOPED_TRACE(fmt::format("{} {} {} {}", theme, model::member_name(ratio), type,
                                             canvas == support::raster::Canvas::PIXELS));
                    PngSongRenderer page(m_assets, "en_US", model::get_ratio(ratio), std::nullopt,
                                         theme, [](std::string_view) {});
                    page.switch_harp(type);
                    // As many instruments on a line as the page holds: the smallest they get.
                    const double rescale = page.set_harp_rescale(1000);
                    PngInstrumentRenderer renderer(files("mobile", theme), "en_US", type,
                                                   std::nullopt, support::print, canvas);
                    // Both lengths exceed the number of keys, so some keys carry two numbers: 12
                    // on the drum's 8 keys, 17 on the harp's 15.
                    const auto run =
                        type == "drum" ? round_run<model::Drum>(12) : round_run<model::Harp>(17);
                    const auto& harp = dynamic_cast<const model::Harp&>(*run);
                    const Picture picture =
                        renderer.render(harp, rescale, std::nullopt)->rasterised();
                    // Taken from the finished picture, whose width is a whole number, instead of
                    // from rescale, so that the label positions match the pixels really drawn.
                    const double scale =
                        static_cast<double>(picture.width()) / renderer.get_harp_size().width;
                    const Rgba digit = colours(theme).harp;
                    const Picture tag =
                        theme_picture(files("mobile", theme), "run-tag")->rasterised();
                    // The middle of the tag picture gives the plate's fill colour, the opposite
                    // against which digit pixels are told apart.
                    const Rgba fill = tag.pixel(tag.width() / 2, tag.height() / 2);
                    const auto labels = renderer.get_run_labels(harp, scale);
                    // One label for each key: repeated presses join an existing label and add
                    // none.
                    ASSERT_EQ(labels.size(), type == "drum" ? 8U : 15U);
                    for (const RunLabelPlace& label : labels) {
                        SCOPED_TRACE(label.text);
                        ASSERT_TRUE(label.on_plate);
                        // The radius of the plate's clear inside: half the diameter, less the ring
                        // and less an edge in proportion to the key's side.
                        const double inner = label.plate_diameter / 2 - label.plate_ring -
                                             PLATE_EDGE * label.key_side;
                        // Starts upside down, so that a plate on which no digit is found gives a
                        // height of -1 - height + 1, which is negative and fails the check.
                        int top = picture.height();
                        int bottom = -1;
                        int near_ring = 0;
                        for (int y = static_cast<int>(label.plate_y - inner);
                             y <= static_cast<int>(label.plate_y + inner); ++y) {
                            for (int x = static_cast<int>(label.plate_x - inner);
                                 x <= static_cast<int>(label.plate_x + inner); ++x) {
                                const Rgba p = picture.pixel(x, y);
                                // Smoothed edges have mixed colours, so a pixel counts as digit
                                // only when it is closer to the digit colour than to the fill; a
                                // tie goes to the fill.
                                if (colour_distance(p, digit) >= colour_distance(p, fill)) {
                                    continue;
                                }
                                // Adding 0.5 measures from the middle of the pixel, since the
                                // plate's centre is a fractional position.
                                const double d =
                                    std::hypot(x + 0.5 - label.plate_x, y + 0.5 - label.plate_y);
                                // The square being scanned has corners outside the circle, and the
                                // outermost pixel can be blended with the ring; neither may count
                                // as ink.
                                if (d < inner - 1) {
                                    top = std::min(top, y);
                                    bottom = std::max(bottom, y);
                                }
                                // Between one and two pixels inside the ring: the plate alone.
                                near_ring +=
                                    d >= inner - 1 - legible::MIN_MARK_MARGIN && d < inner - 1 ? 1
                                                                                               : 0;
                            }
                        }
                        EXPECT_GE(bottom - top + 1, legible::MIN_PNG_DIGIT_INK_PX);
                        EXPECT_EQ(near_ring, 0);
                        EXPECT_GE(label.plate_x - label.plate_diameter / 2, 0);
                        EXPECT_LE(label.plate_x + label.plate_diameter / 2, picture.width());
                    }
                    for (std::size_t i = 0; i < labels.size(); ++i) {
                        for (std::size_t j = i + 1; j < labels.size(); ++j) {
                            // Circles are apart when their centres are further from each other
                            // than the two radii together. Touching plates fail as well.
                            EXPECT_GT(std::hypot(labels[i].plate_x - labels[j].plate_x,
                                                 labels[i].plate_y - labels[j].plate_y),
                                      (labels[i].plate_diameter + labels[j].plate_diameter) / 2);
                        }
                    }
                }
            }
        }
    }
}

// Buttons left to right in the order played: a key played twice shows its button twice.
// A chord's buttons and a run's frames stand together on one panel: what lies between two of
// them is the panel, and the picture's corners, outside its round corners, are clear.
TEST_F(PngInstrumentRendererTest, GamepadButtonsOfAnIconShareOnePanel) {
    // The second number of a key is its frame. Keys without one sound together as a chord and are
    // stacked downwards; different frames stand side by side, which is what across tells.
    const struct {
        std::string name;
        std::string platform;
        model::GamepadLayout layout;
        std::vector<Key> keys;
        bool across;
    } cases[] = {
        {"playstation chord",
         "playstation",
         model::GamepadLayout::PS1,
         {{{0, 0}}, {{1, 2}}, {{2, 4}}},
         false},
        {"switch chord", "switch", model::GamepadLayout::SW1, {{{0, 0}}, {{2, 4}}}, false},
        {"playstation run",
         "playstation",
         model::GamepadLayout::PS1,
         {{{0, 0}, 1}, {{1, 1}, 2}},
         true},
        {"switch run",
         "switch",
         model::GamepadLayout::SW1,
         {{{0, 0}, 1}, {{1, 1}, 2}, {{2, 2}, 3}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PngInstrumentRenderer renderer = make("harp", c.platform, c.layout);
        const Size note = renderer.get_gp_note_size();
        const Picture picture = renderer.render(*icon(c.keys), 1, std::nullopt)->rasterised();
        // Lies in the margin above the first button, which is 0.12 of a button high: for a button
        // of 100 pixels this is row 6 of 12. The colour found serves as the reference for the gap
        // below.
        const Rgba panel = picture.pixel(picture.width() / 2, 3 * note.height / 100 + 3);
        EXPECT_EQ(panel.alpha, 255) << "the panel's inside is opaque";
        EXPECT_EQ(picture.pixel(0, 0).alpha, 0) << "outside the round corner";
        // Between the first two buttons, at the middle of the second one's side.
        const int x = c.across ? static_cast<int>(std::nearbyint(1.15 * note.width))
                               : static_cast<int>(std::nearbyint(0.62 * note.width));
        // In a run the first button ends at 1.12 and the second starts at 1.18, so x at 1.15 is
        // mid-gap and y at 0.62 is half way down a button. In a chord the gap runs from 1.12 to
        // 1.20, hence y at 1.16.
        const int y = c.across ? static_cast<int>(std::nearbyint(0.62 * note.height))
                               : static_cast<int>(std::nearbyint(1.16 * note.height));
        EXPECT_EQ(picture.pixel(x, y), panel) << x << "," << y;
    }
}

// "x2" stays readable however small its room, and keeps clear of what follows it.
TEST_F(PngInstrumentRendererTest, RepeatMarkIsLegibleAndKeepsClearOfTheNextIcon) {
    // Touch and gamepad instruments are both tried, as the mark must obey the same limits beside
    // either.
    for (const bool gamepad : {false, true}) {
        SCOPED_TRACE(gamepad);
        PngInstrumentRenderer renderer =
            gamepad ? make("harp", "playstation", model::GamepadLayout::PS1) : make("harp");
        const auto twice = icon({{{0, 0}}}, 2);
        const Size roomy = renderer.get_repeat_png(*twice, {1000, 200}, 1)->size();
        // A room of 4 by 4 would shrink the text to nothing if it were followed to the letter.
        // With a roomy mark 100 pixels wide, the smallest allowed is 100 * 12 / 38, cut to 31,
        // less one for rounding: 30.
        const Picture tiny = renderer.get_repeat_png(*twice, {4, 4}, 1)->rasterised();
        // The harp font is 38 pixels: not drawn below 12.
        EXPECT_GE(tiny.width(), static_cast<int>(roomy.width * 12.0 / 38) - 1);
        // The last 8 columns are clear.
        for (int x = tiny.width() - 8; x < tiny.width(); ++x) {
            for (int y = 0; y < tiny.height(); ++y) {
                ASSERT_EQ(tiny.pixel(x, y).alpha, 0) << x << "," << y;
            }
        }
    }
}

TEST_F(PngInstrumentRendererTest, GamepadRunsKeepTheirOrder) {
    PngInstrumentRenderer renderer = make("harp", "switch", model::GamepadLayout::SW1);
    const Size note = renderer.get_gp_note_size();
    // Copies the pixels of one frame into a list, so that two buttons can be compared whole. Frame
    // 2 starts at 0.12 + 2 * 1.06 = 2.24 buttons from the left.
    const auto block = [&](const Picture& picture, int frame) {
        // On the panel: 0.12 of a button from its edge, 0.06 between frames.
        const int left = static_cast<int>(std::nearbyint((0.12 + frame * 1.06) * note.width));
        const int top = static_cast<int>(std::nearbyint(0.12 * note.height));
        std::vector<Rgba> pixels;
        for (int y = 0; y < note.height; ++y) {
            for (int x = 0; x < note.width; ++x) {
                pixels.push_back(picture.pixel(left + x, top + y));
            }
        }
        return pixels;
    };
    const auto picture_of = [&](const std::vector<model::Coord>& keys) {
        return renderer.render(*testing::run_of(keys), 1, std::nullopt);
    };
    const PicturePtr trill = picture_of(testing::trill_keys());
    // The trill alternates two keys, so frames 0 and 2 match and so do 1 and 3. The unequal pair
    // after them shows that the blocks hold real buttons and not the same empty panel.
    EXPECT_EQ(block(*trill, 0), block(*trill, 2));
    EXPECT_EQ(block(*trill, 1), block(*trill, 3));
    EXPECT_NE(block(*trill, 0), block(*trill, 1));
    for (const int length : {7, 10, 16}) {
        SCOPED_TRACE(length);
        const PicturePtr run = picture_of(testing::stepping_keys(length));
        // Two margins, one button for each press, and one gap fewer than presses: 7 presses give
        // 0.24 + 7 + 0.36 = 7.6 buttons.
        EXPECT_EQ(
            run->width(),
            static_cast<int>(std::nearbyint((0.24 + length + 0.06 * (length - 1)) * note.width)));
        // Each button differs from the one before; the sixteenth is the first one again.
        for (int frame = 1; frame < length; ++frame) {
            EXPECT_NE(block(*run, frame), block(*run, frame - 1)) << frame;
        }
        if (length == 16) {
            EXPECT_EQ(block(*run, 15), block(*run, 0));
        }
    }
}

TEST_F(PngInstrumentRendererTest, KeyWithoutPictureIsLeftOut) {
    // A theme whose grid and typical note are there, but not the second row's icons.
    const std::filesystem::path source = model::theme::default_resource_root() / "png/light/mobile";
    // Created before the assets that read from it, so it is also destroyed after them.
    const support::testing::TempDir root;
    const std::filesystem::path folder = root.path() / "png/light/mobile";
    std::filesystem::create_directories(folder);
    // Just enough to draw a harp at rest; the icon asked for below is left out on purpose.
    for (const char* name : {"A-root.png", "unhighlighted-harp.png", "empty-harp.png"}) {
        std::filesystem::copy_file(source / name, folder / name);
    }
    // Complaints about the incomplete theme are dropped here, so that m_messages gets only the
    // renderer's report on the key.
    const model::theme::ThemeAssets assets(
        root.path(), [](std::string_view) {}, "en_US");
    const model::theme::ThemeFiles& theme_files =
        assets.files("light", "mobile", [](std::string_view) {});
    PngInstrumentRenderer renderer = make_from(theme_files);
    const PicturePtr picture = renderer.render(*icon({{{1, 1}}}), 1, std::nullopt);
    const Box box = difference(
        *picture,
        on_background(*theme_picture(theme_files, "unhighlighted-harp"), colours().song_bkg));
    // No difference from the grid at all: the key is skipped while the rest of the harp is still
    // drawn.
    EXPECT_EQ(box.left, -1);
    ASSERT_EQ(m_messages.size(), 1U);
    // Row 1 is the second row, named B, so the missing key is 'B-diamond'. The message is compared
    // whole, with its line end.
    EXPECT_EQ(m_messages[0],
              "tavrimusic: error: the picture 'B-diamond' of mobile is missing from the program's "
              "resources\n");
}

}  // namespace
}  // namespace tavri::render::png
