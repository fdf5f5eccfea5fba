/*
 * Checks SVG markup as text: each test builds an instrument or another line element, renders it
 * and compares the result with exact strings or with numbers pulled out by regular expressions.
 * Elements come from the shared fixtures, and percentages in the markup are turned back into
 * lengths where a test judges distances. Touch tests cover key places, highlight classes, run
 * numbers and signs; gamepad tests cover panels, button order and sizes; the last ones cover
 * lyrics, rules and repeat marks. The regular expressions rely on attribute order, so reordering
 * attributes in the renderer breaks tests even where the picture stays the same.
 */
#include "render/svg/svg_instrument_renderer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "model/instruments.h"
#include "model/sheet_layout.h"
#include "notation/factory.h"
#include "render/legible.h"
#include "render/run_label.h"
#include "render/svg/svg_song_renderer.h"
#include "render/testing/song_fixtures.h"
#include "render/testing/theme.h"

namespace tavri::render::svg {
namespace {

using testing::icon;
using testing::Key;

// Moves on one character after each hit, so overlapping occurrences are counted too.
std::size_t count_of(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The (x, y) attributes of every reference to the symbol, in order.
std::vector<std::pair<std::string, std::string>> places_of(const std::string& markup,
                                                           std::string_view id) {
    // The closing quote right after the id keeps a short id from matching the start of a longer
    // one. The x must follow the id directly, so a reference with another attribute in between is
    // not found. The id goes into the pattern unescaped and must hold no regex characters.
    const std::regex use(std::string(R"(<use xlink:href="#)") + std::string(id) +
                         R"re(" x="([^"]*)" y="([^"]*)")re");
    std::vector<std::pair<std::string, std::string>> places;
    for (std::sregex_iterator it(markup.begin(), markup.end(), use), end; it != end; ++it) {
        places.emplace_back((*it)[1], (*it)[2]);
    }
    return places;
}

// Each call builds a fresh renderer, so no key markup kept from an earlier call can affect a test.
// The default layout is a double, the harp aspect ratio; a gamepad call has to pass the line's
// GridSize in its place.
std::string render(const model::LineElement& element,
                   std::optional<model::GamepadLayout> gamepad = std::nullopt,
                   InstrumentLayout layout = 1.4553, int index = 0) {
    SvgInstrumentRenderer renderer("en_US", gamepad ? "playstation" : "mobile", gamepad);
    return renderer.render(element, index, 0, "8.85%", "100%", layout);
}

// With one of the 15 keys pressed, 14 are left at rest, split over the symbols d1, d2 and d3 by
// row. The pressed key uses the symbol note instead.
TEST(SvgInstrumentRendererTest, TouchHarpHasItsPanelAndFifteenKeysOnTheGrid) {
    const auto harp = icon({{{0, 0}}});
    const std::string markup = render(*harp);

    EXPECT_TRUE(markup.starts_with(
        R"(<svg x="0.00" y="0" width="8.85%" height="100%" class="instr harp" id="instr-0">)"
        "\n<use xlink:href=\"#instr\" />"));
    EXPECT_TRUE(markup.ends_with("\n</svg>"));
    const auto rests = places_of(markup, "d1").size() + places_of(markup, "d2").size() +
                       places_of(markup, "d3").size();
    EXPECT_EQ(rests, 14U);
    EXPECT_EQ(places_of(markup, "note").size(), 1U);
    // 16 boxes for 15 keys: the pressed key has a second one of the same size for the mark drawn
    // over it.
    EXPECT_EQ(count_of(markup, R"(width="21.00%" height="21.00%")"), 16U);

    // The pressed key is in the first row, so the second row is complete and shows all five
    // columns. They stand 19% apart from 1.50%, and the rows 33.95% apart: 4.50%, 38.45%, 72.40%.
    const auto row_two = places_of(markup, "d2");
    std::vector<std::string> columns;
    for (const auto& [x, y] : row_two) {
        EXPECT_EQ(y, "38.45%");
        columns.push_back(x);
    }
    EXPECT_EQ(columns, (std::vector<std::string>{"1.50%", "20.50%", "39.50%", "58.50%", "77.50%"}));
    EXPECT_EQ(places_of(markup, "d3").front().second, "72.40%");
    EXPECT_EQ(places_of(markup, "note").front(),
              (std::pair<std::string, std::string>{"1.50%", "4.50%"}));
}

// The pressed key is the last of the 2 by 4 grid, which leaves the first row wholly at rest. Its
// four columns stand about 21.81% apart, from 2.16% to 67.60%.
TEST(SvgInstrumentRendererTest, DrumKeysAreLargerAndSpreadWider) {
    const auto drum = icon<model::Drum>({{{1, 3}}});
    const std::string markup = render(*drum);

    EXPECT_NE(markup.find(R"(class="instr drum")"), std::string::npos);
    EXPECT_EQ(count_of(markup, R"(width="30.24%")"), 9U);  // 7 at rest, the key and its mark
    std::vector<std::string> columns;
    for (const auto& [x, y] : places_of(markup, "d1")) {
        EXPECT_EQ(y, "6.48%");
        columns.push_back(x);
    }
    EXPECT_EQ(columns, (std::vector<std::string>{"2.16%", "23.97%", "45.79%", "67.60%"}));
    EXPECT_EQ(places_of(markup, "note").front(),
              (std::pair<std::string, std::string>{"67.60%", "60.26%"}));
    // Index 7 of a drum is a tonic.
    EXPECT_EQ(places_of(markup, "crdm").size(), 1U);
}

// A key given without a frame gets the class of its row, r1 to r3; a key with a frame gets q and
// the frame number, and one pressed in two frames carries both classes. The mark follows the key's
// index, row × 5 + column: index 0 shows crdm, 5 and 12 (seven apart) show crc, 1 and 3 show dmn.
TEST(SvgInstrumentRendererTest, HighlightedKeysCarryClassesAndTheMarkOfTheirAspect) {
    const struct {
        std::vector<Key> keys;
        // Runs from the key's class to the start of the mark's reference, so it also proves that
        // the mark comes directly after its key and is painted over it.
        std::string_view expected;
    } cases[] = {
        {{{{0, 0}}}, R"(class="r1" width="21.00%" height="21.00%" /><use xlink:href="#crdm")"},
        {{{{1, 0}}}, R"(class="r2" width="21.00%" height="21.00%" /><use xlink:href="#crc")"},
        {{{{2, 2}}}, R"(class="r3" width="21.00%" height="21.00%" /><use xlink:href="#crc")"},
        {{{{0, 1}, 2}}, R"(class="q2" width="21.00%" height="21.00%" /><use xlink:href="#dmn")"},
        {{{{0, 3}, 0}, {{0, 3}, 1}},
         R"(class="q0 q1" width="21.00%" height="21.00%" /><use xlink:href="#dmn")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string markup = render(*icon(c.keys));
        EXPECT_NE(markup.find(c.expected), std::string::npos) << markup;
    }
}

TEST(SvgInstrumentRendererTest, EveryPressOfATouchRunShowsItsNumber) {
    // 7 stays within single digits, 10 brings in a two-digit number, and 16 presses on 15 keys
    // force at least one key to show two numbers.
    for (const int length : {7, 10, 16}) {
        SCOPED_TRACE(length);
        const std::string markup = render(*testing::run_of(testing::stepping_keys(length)));
        EXPECT_EQ(testing::frame_numbers_in(markup), testing::one_to(length));
    }
    // A1-B1-A1-B1: each key shows both its numbers, on a tag under the key (two numbers and a
    // dot are too wide to keep clear of the mark inside it).
    const std::string trill = render(*testing::run_of(testing::trill_keys()));
    EXPECT_NE(
        trill.find(R"(class="q1 q3" width="21.00%" height="21.00%" />)"
                   R"(<use xlink:href="#crdm" x="1.50%" y="4.50%" width="21.00%" )"
                   R"(height="21.00%" /><svg x="1.50%" y="4.50%" width="21.00%" )"
                   R"(height="21.00%" viewBox="0 0 100 100" class="qlabel"><rect class="qtag" )"),
        std::string::npos)
        << trill;
    EXPECT_EQ(testing::frame_numbers_in(trill), testing::one_to(4));
    // The dot sits at 50.00, the middle of the 100-unit view, with the numbers on either side of
    // it.
    EXPECT_NE(trill.find(">1</tspan><tspan x=\"50.00\">·</tspan><tspan x=\"61.12\">3</tspan>"
                         "</text></svg>"),
              std::string::npos);
    // Four presses fall on two keys, so there are two labels: numbers of one key share a label
    // instead of stacking up.
    EXPECT_EQ(count_of(trill, "class=\"qlabel\""), 2U);
}

// A quick run over every key of a touch instrument, and round again: single numbers, two
// digits, and keys pressed twice ("1·9").
template <class Instrument>
std::unique_ptr<model::LineElement> round_run(int length) {
    // The shape is built only to ask for its rows and columns, so the same code serves harp and
    // drum.
    const Instrument shape;
    const int rows = shape.get_num_rows();
    const int columns = shape.get_num_columns();
    std::vector<model::Coord> keys;
    // Walks the keys row by row and wraps to the first key. On a harp, i = 15 gives row (15 / 5) %
    // 3 = 0 and column 0, so press 16 lands on the key of press 1. On a drum, i = 8 gives row (8 /
    // 4) % 2 = 0, so press 9 does.
    for (int i = 0; i < length; ++i) {
        keys.push_back({(i / columns) % rows, i % columns});
    }
    return testing::run_of<Instrument>(keys);
}

// The numbers of a quick run as an SVG page shows them at its own size (a unit a pixel): at
// least the legible font size; the digits inside their plate's ring with a margin; each plate
// inside the instrument and clear of the others.
TEST(SvgInstrumentRendererTest, RunNumbersAreLegibleAtThePageSize) {
    const model::theme::ThemeAssets assets = render::testing::shipped_assets();
    // Matches a pressed key, its mark and its label in that order, capturing the key's x, y and
    // width and the label's inner markup. Keys without a label are passed over.
    const std::regex label_re(
        R"re(<use xlink:href="#note" x="([\d.]+)%" y="([\d.]+)%" class="[^"]*" width="([\d.]+)%"[^>]*/>)re"
        R"re(<use [^>]*/><svg [^>]*class="qlabel"[^>]*>(.*?)</svg>)re");
    const std::regex circle_re(
        R"re(<circle class="(\w+)" cx="50.00" cy="50.00" r="([\d.]+)" />)re");
    // The scale group is optional: digits that are not squeezed have no such transform, and the
    // group then stays unmatched.
    const std::regex text_re(
        R"re(font-size="([\d.]+)".*?(?:scale\(([\d.]+) 1\).*?)?>(.*)</text>)re");
    for (const model::AspectRatio ratio :
         {model::AspectRatio::WIDESCREEN, model::AspectRatio::OLDTV, model::AspectRatio::SQUARE,
          model::AspectRatio::A4, model::AspectRatio::VERTPANEL}) {
        for (const bool drum : {false, true}) {
            SCOPED_TRACE(fmt::format("{} {}", model::member_name(ratio), drum ? "drum" : "harp"));
            std::vector<model::Line> lines;
            // Both lengths go past the number of keys: 12 presses on 8 drum keys and 17 on 15 harp
            // keys, so each instrument has single and double labels.
            lines.push_back(
                testing::line_of(drum ? round_run<model::Drum>(12) : round_run<model::Harp>(17)));
            const model::Song song = testing::song_of(std::move(lines));
            SvgSongRenderer page(assets, "en_US", model::get_ratio(ratio));
            (void)page.lay_out(song);
            // Read after lay_out, whose return value is dropped: the song is laid out first and
            // the harp size taken from the page afterwards.
            const auto [width, height] = page.get_harp_size();
            SvgInstrumentRenderer renderer("en_US");
            // Has to come before render, because without a touch size the labels are laid out to
            // the key's mark and not to the page.
            renderer.set_touch_size(page.get_harp_size());
            // The cast to a reference throws if the element is no Harp, which ends the test at
            // once. It holds for the drum as well. The reference points into song, which must
            // outlive it.
            const auto& run = dynamic_cast<const model::Harp&>(*song.get_line(0)[0]);
            const std::string markup =
                renderer.render(run, 0, 0, "100%", "100%", page.get_harp_aspect_ratio());

            struct Plate {
                double x, y, radius;
            };
            // Collects the outermost circle of each label in page units, for the pairwise check
            // after the loop.
            std::vector<Plate> plates;
            int labels = 0;
            for (std::sregex_iterator it(markup.begin(), markup.end(), label_re), end; it != end;
                 ++it, ++labels) {
                const auto& m = *it;
                // The key's box, and the square view of 100 units centred in it.
                const double box_w = std::stod(m[3]) / 100 * width;
                // The width's percentage serves for the height too, since a key's box takes the
                // same share of both sides.
                const double box_h = std::stod(m[3]) / 100 * height;
                // Page units per unit of the label's view. The view keeps its shape, so the
                // shorter side decides: a box of 42 by 30 gives 0.3, and a font size of 40 in the
                // view is 12 on the page.
                const double unit = std::min(box_w, box_h) / 100;
                const double cx = std::stod(m[1]) / 100 * width + box_w / 2;
                const double cy = std::stod(m[2]) / 100 * height + box_h / 2;
                const std::string inner = m[4];
                std::smatch text;
                ASSERT_TRUE(std::regex_search(inner, text, text_re)) << inner;
                const double font = std::stod(text[1]) * unit;
                // The squeeze narrows the digits only sideways, so it enters their width below but
                // not their height.
                const double squeeze = text[2].matched ? std::stod(text[2]) : 1.0;
                // Drops the tspan tags, leaving plain text such as "1·9" that can be measured.
                std::string label = std::regex_replace(text[3].str(), std::regex("<[^>]*>"), "");
                SCOPED_TRACE(label);
                // The slack of 0.01 here and below absorbs the rounding of numbers written to the
                // markup.
                EXPECT_GE(font, legible::MIN_SVG_FONT - 0.01);
                std::vector<double> radii;
                for (std::sregex_iterator c(inner.begin(), inner.end(), circle_re); c != end; ++c) {
                    radii.push_back(std::stod((*c)[2]) * unit);
                }
                ASSERT_EQ(radii.size(), 3U) << inner;  // edge, ring, fill
                // Width and height of the digits on the page. A box centred in a circle fits if
                // its half diagonal does: digits 12 by 9 need a radius of 7.5, and the margin
                // comes on top. They are held against the fill, the innermost circle, while the
                // page and neighbour checks use the outer edge.
                const double digits_w = label_em_width(label) * font * squeeze;
                const double digits_h = DIGIT_HEIGHT * font;
                EXPECT_LE(std::hypot(digits_w, digits_h) / 2 + legible::MIN_MARK_MARGIN,
                          radii[2] + 0.01);
                EXPECT_GE(cx - radii[0], 0);
                EXPECT_LE(cx + radii[0], width);
                EXPECT_GE(cy - radii[0], 0);
                EXPECT_LE(cy + radii[0], height);
                plates.push_back({cx, cy, radii[0]});
            }
            // One label for each key of the instrument: the second time round adds numbers to
            // labels that are already there.
            EXPECT_EQ(labels, drum ? 8 : 15);
            for (std::size_t i = 0; i < plates.size(); ++i) {
                for (std::size_t j = i + 1; j < plates.size(); ++j) {
                    // Two circles are apart when their centres are further apart than their radii
                    // together. The comparison is strict, so plates that just touch fail.
                    EXPECT_GT(std::hypot(plates[i].x - plates[j].x, plates[i].y - plates[j].y),
                              plates[i].radius + plates[j].radius)
                        << i << " and " << j;
                }
            }
        }
    }
}

// The place expected, 39.50% and 38.45%, is that of the harp's third column in its second row, the
// middle key.
TEST(SvgInstrumentRendererTest, SilentAndBrokenShowOneSymbolInTheMiddle) {
    const struct {
        std::unique_ptr<model::LineElement> element;
        std::string_view cls;
        std::string_view symbol;
    } cases[] = {
        {icon({}), "instr harp silent", "silent"},
        {testing::broken({{{0, 0}}}), "instr harp broken", "broken"},
    };
    // Bound by reference because each case owns its element through a unique_ptr and cannot be
    // copied.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const std::string markup = render(*c.element);
        EXPECT_NE(markup.find(fmt::format(R"(class="{}")", c.cls)), std::string::npos);
        // Looks for a reference to the panel symbol. The element's own id, "instr-0", has no #
        // before it and does not match.
        EXPECT_EQ(markup.find("#instr"), std::string::npos);
        // The broken harp does hold a key, so a single reference shows that its keys are left out
        // and only the sign is drawn.
        EXPECT_EQ(count_of(markup, "<use"), 1U);
        EXPECT_EQ(places_of(markup, c.symbol),
                  (std::vector<std::pair<std::string, std::string>>{{"39.50%", "38.45%"}}));
    }
}

// A box of the markup in the line's units, from its percentages of the instrument's box.
struct Box {
    double x, y, width, height;
};

// The pattern needs four groups in the order x, y, width, height, each a percentage. Horizontal
// values are taken from box_width and vertical ones from box_height, which may be in any unit as
// long as both agree.
std::vector<Box> boxes_of(const std::string& markup, std::string_view pattern, double box_width,
                          double box_height) {
    const std::regex found{std::string(pattern)};
    std::vector<Box> boxes;
    for (std::sregex_iterator it(markup.begin(), markup.end(), found), end; it != end; ++it) {
        boxes.push_back(
            {std::stod((*it)[1]) / 100 * box_width, std::stod((*it)[2]) / 100 * box_height,
             std::stod((*it)[3]) / 100 * box_width, std::stod((*it)[4]) / 100 * box_height});
    }
    return boxes;
}

// Each gamepad instrument stands on its panel, as on the touch grid: the buttons of a chord
// together in one frame, a quick run tight inside it, and the buttons of two instruments
// (the page's gap and two panel edges apart) clearly further apart than those of a run.
TEST(SvgInstrumentRendererTest, GamepadChordsAndRunsStandTogetherOnTheirPanel) {
    // Half size makes a button 50 by 55. The panel edge of 0.12 is then 6 units at the sides, and
    // the gap of 0.06 between the frames of a run is 3.
    const double rescale = 0.5;
    const auto [button_w, button_h] =
        SvgInstrumentRenderer::get_gp_note_size(SizeKind::ABSOLUTE, rescale);
    const GapTable gaps = SvgInstrumentRenderer::get_gamepad_gaps(SizeKind::ABSOLUTE, rescale);
    // From the last button of an instrument to the first of the next one on the line.
    const double apart = gaps.at("note-gapH") + 2 * 0.12 * button_w;
    const struct {
        std::string name;
        model::GamepadLayout layout;
        std::vector<Key> keys;
        // The largest grid on the line, which may exceed the instrument's own: the chord of 2 is
        // drawn on a line sized for 3.
        GridSize line_grid;
        // Together with rows, the buttons expected: columns are the frames of a run, rows the
        // notes of a chord.
        std::size_t columns;
        std::size_t rows;
    } cases[] = {
        {"playstation chord of 3",
         model::GamepadLayout::PS1,
         {{{0, 0}}, {{1, 2}}, {{2, 4}}},
         {3, 1},
         1,
         3},
        {"switch chord of 2 on a line of 3",
         model::GamepadLayout::SW1,
         {{{0, 0}}, {{1, 2}}},
         {3, 1},
         1,
         2},
        {"playstation run of 3",
         model::GamepadLayout::PS1,
         {{{0, 0}, 1}, {{1, 1}, 2}, {{2, 2}, 3}},
         {1, 3},
         3,
         1},
        {"switch run of 2 on a line of chords",
         model::GamepadLayout::SW1,
         {{{0, 0}, 1}, {{1, 1}, 2}},
         {2, 3},
         2,
         1},
        {"switch single button", model::GamepadLayout::SW1, {{{1, 1}}}, {1, 1}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto element = icon(c.keys);
        // Width and height of the instrument alone. Only the width is the box the markup is drawn
        // in; its height is the line's. For a line of 3 notes that is (0.24 + 3 + 0.16) × 55 =
        // 187, while a chord of 2 needs only about 128 of it.
        const auto [box_w, own_h] = SvgInstrumentRenderer::get_gamepad_size(*element, rescale);
        // The line is as high as its fullest chord on its panel.
        const double line_h =
            std::round((2 * 0.12 + c.line_grid.notes + (c.line_grid.notes - 1) * 0.08) * button_h);
        const std::string markup = render(*element, c.layout, c.line_grid);
        const std::vector<Box> panels = boxes_of(
            markup,
            R"re(<rect class="gppanel" x="([\d.]+)%" y="([\d.]+)%" width="([\d.]+)%" height="([\d.]+)%")re",
            box_w, line_h);
        const std::vector<Box> buttons = boxes_of(
            markup,
            R"re(<use xlink:href="#\w+" x="([\d.]+)%" y="([\d.]+)%" width="([\d.]+)%" height="([\d.]+)%")re",
            box_w, line_h);
        ASSERT_EQ(panels.size(), 1U) << markup;
        ASSERT_EQ(buttons.size(), c.columns * c.rows) << markup;
        const Box panel = panels.front();
        // One unit of slack, because the instrument's own height is rounded to whole units.
        EXPECT_NEAR(panel.height, own_h, 1) << "the panel is as high as the instrument's chords";
        // The edge is 0.12 of a button wide; asking for 0.05 leaves room for rounding but still
        // fails if a button touches the panel's border.
        for (const Box& b : buttons) {
            // Inside the panel, clear of its edge, at the button's own size.
            EXPECT_GE(b.x, panel.x + 0.05 * button_w);
            EXPECT_GE(b.y, panel.y + 0.05 * button_h);
            EXPECT_LE(b.x + b.width, panel.x + panel.width - 0.05 * button_w);
            EXPECT_LE(b.y + b.height, panel.y + panel.height - 0.05 * button_h);
            EXPECT_NEAR(b.width, button_w, 0.5);
            EXPECT_NEAR(b.height, button_h, 0.5);
        }
        // Compares each button with the one before it in the markup, so the order written must be
        // left to right or top to bottom, or the gap turns negative. A single button has no pair
        // and passes through.
        for (std::size_t i = 1; i < buttons.size(); ++i) {
            const Box& a = buttons[i - 1];
            const Box& b = buttons[i];
            if (c.columns > 1) {
                // A run: its buttons closer to each other than a quarter of the gap between two
                // instruments.
                const double gap = b.x - (a.x + a.width);
                EXPECT_GT(gap, 0);
                EXPECT_LT(gap, apart / 4) << gap << " against " << apart;
            } else {
                const double gap = b.y - (a.y + a.height);
                EXPECT_GT(gap, 0);
                // The gap in a chord is 0.08 of a button's height, 4.4 of 55 units, under the
                // limit of 5.5.
                EXPECT_LT(gap, 0.1 * button_h);
            }
        }
    }
}

// Buttons go left to right in the order played, a key played twice at both of its places.
TEST(SvgInstrumentRendererTest, GamepadRunsKeepTheirOrder) {
    // Gives the button name of each coordinate. The symbol's id is that name after "sw", which the
    // pattern below strips off, so both lists can be compared directly.
    const auto names = notation::make_note_parser(model::GamepadLayout::SW1, {.locale = "en_US"});
    for (const auto& keys : {testing::trill_keys(), testing::stepping_keys(7),
                             testing::stepping_keys(10), testing::stepping_keys(16)}) {
        SCOPED_TRACE(keys.size());
        const auto run = testing::run_of(keys);
        const int frames = static_cast<int>(keys.size());
        // A run has one note in each frame, so the line's grid is one row high and as many frames
        // wide as there are presses.
        const std::string markup = render(*run, model::GamepadLayout::SW1, GridSize{1, frames});
        const std::regex use(R"re(<use xlink:href="#sw(\w+)" x="([\d.]+)%")re");
        std::vector<std::string> buttons;
        std::vector<double> xs;
        for (std::sregex_iterator it(markup.begin(), markup.end(), use), end; it != end; ++it) {
            buttons.push_back((*it)[1]);
            xs.push_back(std::stod((*it)[2]));
        }
        std::vector<std::string> expected;
        for (const model::Coord coord : keys) {
            expected.push_back(names->get_note_from_coord(coord));
        }
        // Equal lists also prove that no repeated key was merged. Below, adjacent_find looks for a
        // neighbour pair that does not rise, and reaching the end means that every x is greater
        // than the one before.
        EXPECT_EQ(buttons, expected);
        // Each button right of the one before.
        EXPECT_EQ(std::adjacent_find(xs.begin(), xs.end(), std::greater_equal<>()), xs.end());
    }
}

// On a line with chords of 3 the pause takes the share of one row on its panel: 1.24 / (0.24 + 3 +
// 0.16) = 1.24 / 3.40 = 36.47%. On a line of single buttons that row is the whole height.
TEST(SvgInstrumentRendererTest, GamepadPauseStandsBesideTheFirstRowOfButtons) {
    const struct {
        GridSize line_grid;
        std::string_view height;
    } cases[] = {{{1, 1}, "100%"}, {{3, 1}, "36.47%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const std::string pause = render(*icon({}), model::GamepadLayout::PS1, c.line_grid);
        EXPECT_NE(pause.find(R"(class="gp instr silent")"), std::string::npos);
        EXPECT_NE(pause.find(fmt::format(
                      R"(<use xlink:href="#pssilent" x="0%" y="0%" width="100%" height="{}" />)",
                      c.height)),
                  std::string::npos)
            << pause;
    }
}

TEST(SvgInstrumentRendererTest, GamepadSizesFollowChordsAndRuns) {
    const double rescale = 0.5;
    const struct {
        std::unique_ptr<model::LineElement> element;
        GridSize grid;
        // Expected width and height for a button of 50 by 55. Two frames: (0.24 + 2 + 0.06) × 50 =
        // 115 wide. A chord of three: 3.40 × 55 = 187 high. A single button: 1.24 × 50 = 62 by
        // 1.24 × 55 = 68.2, rounded to 68.
        std::pair<double, double> size;
    } cases[] = {
        {icon({}), {1, 1}, {13, 55}},  // a hair under 0.27 × 50, rounded
        // On a panel: 0.12 of a button around the buttons, 0.08 between those of a chord and
        // 0.06 between the frames of a run.
        {icon({{{0, 0}}}), {1, 1}, {62, 68}},
        {icon({{{0, 0}}, {{1, 1}}, {{2, 2}}}), {3, 1}, {62, 187}},
        {icon({{{0, 0}, 1}, {{0, 1}, 2}}), {1, 2}, {115, 68}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.first);
        EXPECT_EQ(SvgInstrumentRenderer::get_grid_size(*c.element), c.grid);
        EXPECT_EQ(SvgInstrumentRenderer::get_gamepad_size(*c.element, rescale), c.size);
    }
    // Relative to a button's width its height is 1.1, so gaps ending in "V" carry that factor: 0.4
    // × 1.1 = 0.44 and 2 × 1.1 = 2.2.
    const GapTable relative = SvgInstrumentRenderer::get_gamepad_gaps(SizeKind::RELATIVE);
    EXPECT_DOUBLE_EQ(relative.at("note-gapV"), 0.44);
    EXPECT_DOUBLE_EQ(relative.at("line-gapV"), 2.2);
}

TEST(SvgInstrumentRendererTest, LyricsAndRulesAsTextWithTheirClasses) {
    // These owners stay alive for the whole test, as the cases hold only plain pointers to the
    // elements.
    auto bold = testing::lyric("**Loud** part");
    auto verse = testing::layer_mark("##Verse");
    auto plain = std::make_unique<model::Ruler>("__");
    plain->set_text("Bridge & <coda>");
    const struct {
        const model::LineElement* element;
        int index;
        std::string_view expected;
    } cases[] = {
        {bold.get(), 3,
         "\n<svg x=\"0.00\" y=\"0\" width=\"100%\" height=\"100%\" class=\"voice\" id=\"voice-3\">"
         "\n<text x=\"0%\" y=\"50%\" class=\"voice bold\">Loud</text></svg>"},
        {verse.get(), 0,
         "\n<svg x=\"0.00\" y=\"0\" width=\"100%\" height=\"100%\" class=\"ruler\" "
         "id=\"ruler-0\">\n"
         R"(<line x1="0%" y1="5%" x2="100%" y2="5%" class="double" />)"
         R"(<line x1="0%" y1="15%" x2="100%" y2="15%" class="double" />)"
         "\n<text x=\"0%\" y=\"75%\" class=\"ruler text  h2\">Verse</text></svg>"},
        {plain.get(), 7,
         "\n<svg x=\"0.00\" y=\"0\" width=\"100%\" height=\"100%\" class=\"ruler\" "
         "id=\"ruler-7\">\n"
         R"(<line x1="0%" y1="0%" x2="100%" y2="0%" class="solid" />)"
         "\n<text x=\"0%\" y=\"75%\" class=\"ruler text  \">Bridge &amp; "
         "&lt;coda&gt;</text></svg>"},
    };
    // The whole string is compared, line breaks and the double space in the class list included.
    // The helper passes a width of 8.85%, yet 100% is expected, since lyrics and rules span the
    // line. The ## turns into the class h2 and is not shown, and & and < are escaped to keep the
    // markup well formed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(render(*c.element, std::nullopt, 1.4553, c.index), c.expected);
    }
}

// The box is 1em wide for each digit of the count, so x12 gets 2em, and a count of 1 gives no
// markup at all. The text stands near the bottom of a touch instrument, at 98%, and halfway down a
// gamepad row.
TEST(SvgInstrumentRendererTest, RepeatMarkIsAsWideAsItsDigits) {
    const struct {
        int count;
        bool gamepad;
        std::string_view expected;
    } cases[] = {
        {1, false, ""},
        {2, false,
         "\n<svg x=\"116.84\" y=\"0%\" width=\"1em\" height=\"100%\">"
         "\n<text x=\"2%\" y=\"98%\" class=\"repeat\">x2</text></svg>"},
        {12, false,
         "\n<svg x=\"116.84\" y=\"0%\" width=\"2em\" height=\"100%\">"
         "\n<text x=\"2%\" y=\"98%\" class=\"repeat\">x12</text></svg>"},
        {2, true,
         "\n<svg x=\"116.84\" y=\"0%\" width=\"1em\" height=\"100%\">"
         "\n<text x=\"2%\" y=\"50%\" class=\"repeat\">x2</text></svg>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const auto harp = icon({{{0, 0}}}, c.count);
        const std::optional<model::GamepadLayout> gamepad =
            c.gamepad ? std::optional(model::GamepadLayout::PS1) : std::nullopt;
        SvgInstrumentRenderer renderer("en_US", c.gamepad ? "playstation" : "mobile", gamepad);
        EXPECT_EQ(renderer.render_repeat(*harp, 116.84), c.expected);
    }
    // A touch pause's count stands level with its sign, on the instrument's middle key.
    for (const auto& [pause, level] :
         {std::pair(icon({}, 3), "48.95%"), std::pair(icon<model::Drum>({}, 3), "75.38%")}) {
        // The level is the middle of the key that holds the sign: 38.45 + 21.00 / 2 = 48.95 for
        // the harp and 60.26 + 30.24 / 2 = 75.38 for the drum. The dy of 0.35em moves the baseline
        // down so that the digits look centred on it.
        const std::string mark = SvgInstrumentRenderer("en_US").render_repeat(*pause, 50);
        EXPECT_NE(mark.find(fmt::format(R"(y="{}" dy="0.35em" class="repeat">x3<)", level)),
                  std::string::npos)
            << mark;
    }
    // Beside a line's first row of buttons when chords make the line taller.
    SvgInstrumentRenderer renderer("en_US", "playstation", model::GamepadLayout::PS1);
    // The box is only as high as the first row on its panel, 36.47% of a line of three, so the 50%
    // inside it is the middle of that row and not of the line.
    EXPECT_EQ(renderer.render_repeat(*icon({{{0, 0}}}, 3), 50,
                                     SvgInstrumentRenderer::get_button_row_height({3, 1})),
              "\n<svg x=\"50.00\" y=\"0%\" width=\"1em\" height=\"36.47%\">"
              "\n<text x=\"2%\" y=\"50%\" class=\"repeat\">x3</text></svg>");
}

}  // namespace
}  // namespace tavri::render::svg
