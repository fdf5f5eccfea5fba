#include "render/page_layout.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "model/instruments.h"
#include "model/sheet_layout.h"
#include "model/theme_assets.h"
#include "render/png/png_song_renderer.h"
#include "render/svg/svg_song_renderer.h"
#include "render/testing/song_fixtures.h"
#include "render/testing/theme.h"

namespace tavri::render::layout {
namespace {

using testing::icon;
using testing::line_of;
using testing::lyric;
using testing::song_of;

constexpr double EPSILON = 1e-6;

// Everything a page holds, separators and the note included.
std::vector<Box> boxes_of(const Page& page) {
    std::vector<Box> boxes;
    for (const LaidLine& line : page.lines) {
        if (line.separator) {
            boxes.push_back(*line.separator);
        }
        for (const SubLine& sub : line.sub_lines) {
            boxes.insert(boxes.end(), sub.boxes.begin(), sub.boxes.end());
        }
    }
    if (page.note) {
        boxes.push_back(*page.note);
    }
    return boxes;
}

bool overlap(const Box& a, const Box& b) {
    return a.x + a.width > b.x + EPSILON && b.x + b.width > a.x + EPSILON &&
           a.y + a.height > b.y + EPSILON && b.y + b.height > a.y + EPSILON;
}

std::string describe(const Box& box) {
    return fmt::format("kind {} row {} column {} at ({:.1f}, {:.1f}) size {:.1f} x {:.1f}",
                       static_cast<int>(box.kind), box.row, box.column, box.x, box.y, box.width,
                       box.height);
}

// Where the line's first sub-line starts and its last ends.
double top_of(const LaidLine& line) {
    return line.sub_lines.front().y;
}
double end_of(const LaidLine& line) {
    return line.sub_lines.back().y + line.sub_lines.back().height;
}

// A text stands nearer the line of icons it belongs to than the line on its other side: a
// heading or a rule's text over the line it opens, a lyric under its icons.
std::vector<std::string> rhythm_faults(const Page& page, const model::Song& song, std::size_t p) {
    std::vector<std::string> faults;
    const std::vector<LaidLine>& lines = page.lines;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const LaidLine& before = lines[i - 1];
        const LaidLine& text = lines[i];
        const LaidLine& after = lines[i + 1];
        if (text.kind != LineKind::TEXT) {
            continue;
        }
        const double above = top_of(text) - end_of(before);
        const double below = top_of(after) - end_of(text);
        const bool opens =
            keeps_with_next(song.get_line(text.row)) && after.kind == LineKind::TONAL;
        const bool follows = is_lyric(song.get_line(text.row)) && before.kind == LineKind::TONAL;
        if ((opens && below >= above) || (follows && above >= below)) {
            faults.push_back(
                fmt::format("page {}: text {} is {:.1f} below the line above and "
                            "{:.1f} above the line below",
                            p, text.row, above, below));
        }
    }
    return faults;
}

// What a reader would call a fault of the pages, one message each.
std::vector<std::string> faults_of(const Layout& layout, const model::Song& song) {
    std::vector<std::string> faults;
    const PageSettings& settings = layout.settings;
    std::map<std::size_t, int> parts;
    std::map<std::size_t, double> heights;
    double room = settings.bottom;
    std::vector<int> numbers;
    std::size_t elements = 0;
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        const Page& page = layout.pages[p];
        const std::vector<Box> boxes = boxes_of(page);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& box = boxes[i];
            if (box.x < -EPSILON || box.x + box.width > settings.line_width + EPSILON ||
                box.y < -EPSILON ||
                page.song_top + box.y + box.height > settings.bottom + EPSILON) {
                faults.push_back(fmt::format("page {}: outside the page: {}", p, describe(box)));
            }
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                if (overlap(box, boxes[j])) {
                    faults.push_back(fmt::format("page {}: {} overlaps {}", p, describe(box),
                                                 describe(boxes[j])));
                }
            }
            if (box.kind == BoxKind::NUMBER) {
                numbers.push_back(box.number);
            }
            const bool element = box.kind == BoxKind::TEXT || box.kind == BoxKind::RULE ||
                                 (box.kind == BoxKind::INSTRUMENT && box.number == 0);
            elements += element ? 1 : 0;
        }
        for (const LaidLine& line : page.lines) {
            // The line's height as if it stood alone on a page, the space above it aside. Where
            // a line of keys was split, its sub-lines lost half the gap between them.
            if (parts[line.row]++ > 0 && line.kind == LineKind::TONAL) {
                heights[line.row] += settings.instr_gap_v / 2;
            }
            heights[line.row] += line.bottom - line.sub_lines.front().y;
            room = std::min(room, settings.bottom - page.song_top);
        }
        if (page.lines.empty()) {
            faults.push_back(fmt::format("page {} is empty", p));
            return faults;
        }
        const std::vector<std::string> rhythm = rhythm_faults(page, song, p);
        faults.insert(faults.end(), rhythm.begin(), rhythm.end());
        const bool last_page = p + 1 == layout.pages.size();
        const model::Line& last = song.get_line(page.lines.back().row);
        if (!last_page && keeps_with_next(last)) {
            faults.push_back(
                fmt::format("page {} ends with heading or rule {}", p, page.lines.back().row));
        }
    }
    for (std::size_t p = 1; p < layout.pages.size(); ++p) {
        // A lyric after icons whose end is on the page before.
        const LaidLine& first = layout.pages[p].lines.front();
        const LaidLine& before = layout.pages[p - 1].lines.back();
        if (is_lyric(song.get_line(first.row)) && before.row + 1 == first.row &&
            song.get_line(before.row).front()->get_is_tonal()) {
            faults.push_back(
                fmt::format("page {} opens with the lyric {} of the page before", p, first.row));
        }
    }
    for (const auto& [row, count] : parts) {
        if (count > 1 && heights[row] <= room) {
            faults.push_back(fmt::format("line {} split over {} pages", row, count));
        }
    }
    int tonal = 0;
    std::size_t all_elements = 0;
    for (const model::Line& line : song.get_lines()) {
        tonal += !line.empty() && line.front()->get_is_tonal() ? 1 : 0;
        all_elements += line.size();
    }
    std::vector<int> expected;
    for (int n = 1; is_numbered(song) && n <= tonal; ++n) {
        expected.push_back(n);
    }
    if (numbers != expected) {
        faults.push_back(fmt::format("line numbers {} of {}", numbers.size(), expected.size()));
    }
    if (elements != all_elements) {
        faults.push_back(fmt::format("{} elements drawn of {}", elements, all_elements));
    }
    return faults;
}

// A long song as people write them: headings, rules with texts, layer marks, lines of one to
// eighteen icons with chords, quick runs, pauses and repeats, lyrics after their icons, and a
// lyric and a heading too long for one line of any page.
model::Song long_song() {
    std::vector<model::Line> lines;
    const std::vector<int> lengths{6, 8, 3, 5, 4, 12, 10, 3, 18, 1, 7, 9};
    int made = 0;
    for (int section = 0; section < 5; ++section) {
        if (section % 2 == 0) {
            lines.push_back(line_of(lyric(fmt::format("##Verse {}", section + 1))));
        } else {
            auto ruler = std::make_unique<model::Ruler>("--");
            ruler->set_text(fmt::format("Chorus {}", section + 1));
            lines.push_back(line_of(std::move(ruler)));
        }
        for (int i = 0; i < 12; ++i) {
            model::Line line;
            const int length = lengths[static_cast<std::size_t>((i + section) % 12)];
            for (int j = 0; j < length; ++j) {
                const int k = ++made;
                if (k % 7 == 0) {
                    line.push_back(icon({}));
                } else if (k % 5 == 0) {
                    line.push_back(testing::run_of(testing::stepping_keys(2 + k % 3)));
                } else if (k % 3 == 0) {
                    line.push_back(icon({{{k % 3, k % 5}}, {{(k + 1) % 3, (k + 2) % 5}}}, 2));
                } else {
                    line.push_back(icon({{{k % 3, k % 5}}}, k % 11 == 0 ? 3 : 1));
                }
            }
            lines.push_back(std::move(line));
            if (i % 3 == 1) {
                lines.push_back(line_of(lyric(fmt::format("la la the road {} goes on", i))));
            }
        }
        if (section == 2) {
            lines.push_back(line_of(
                lyric("and the road goes on and on past the river and the hills, past the harbour "
                      "lights and the lanterns on the water, until the morning bell rings home")));
        }
        lines.push_back(line_of(testing::layer_mark("")));
    }
    lines.push_back(
        line_of(lyric("##A heading much longer than any page is wide, so that "
                      "it has to break across two lines or more")));
    lines.push_back(testing::a1_b2c3());
    return song_of(std::move(lines), "The Long Road Home");
}

class PageLayoutTest : public ::testing::Test {
protected:
    const model::theme::ThemeAssets m_assets = render::testing::shipped_assets();
};

struct Shape {
    model::AspectRatio ratio;
    const char* name;
};
struct Platform {
    std::optional<model::GamepadLayout> gamepad;
    const char* name;
};

constexpr Shape SHAPES[] = {{model::AspectRatio::WIDESCREEN, "widescreen"},
                            {model::AspectRatio::OLDTV, "oldtv"},
                            {model::AspectRatio::SQUARE, "square"},
                            {model::AspectRatio::A4, "a4"},
                            {model::AspectRatio::VERTPANEL, "vertpanel"}};
const Platform PLATFORMS[] = {{std::nullopt, "touch"},
                              {model::GamepadLayout::PS4, "playstation"},
                              {model::GamepadLayout::SW1, "switch"}};

TEST_F(PageLayoutTest, TheLongSongReadsWellOnEveryPageShapePlatformAndTheme) {
    const model::Song song = long_song();
    for (const Shape& shape : SHAPES) {
        for (const Platform& platform : PLATFORMS) {
            for (const char* theme : {"light", "dark"}) {
                const double ratio = model::get_ratio(shape.ratio);
                svg::SvgSongRenderer svg(m_assets, "en_US", ratio, platform.gamepad, theme,
                                         [](std::string_view) {});
                svg.set_max_pages(0);
                png::PngSongRenderer png(m_assets, "en_US", ratio, platform.gamepad, theme,
                                         [](std::string_view) {});
                png.set_max_pages(0);
                for (const auto& [format, layout] :
                     {std::pair{"svg", svg.lay_out(song)}, std::pair{"png", png.lay_out(song)}}) {
                    SCOPED_TRACE(
                        fmt::format("{} {} {} {}", format, shape.name, platform.name, theme));
                    EXPECT_FALSE(layout.cut);
                    EXPECT_EQ(faults_of(layout, song), std::vector<std::string>{});
                }
            }
        }
    }
}

// A format of round sizes: a page 100 wide, 100 high below a header 10 high; instruments 10
// square, texts 10 high whose letters are 2 wide.
class FakeMeasure : public Measure {
public:
    [[nodiscard]] double header_height(std::size_t /*page*/) const override { return 10; }
    [[nodiscard]] std::pair<double, double> instrument_size(
        const model::LineElement& /*element*/) const override {
        return {10, 10};
    }
    [[nodiscard]] RepeatMark repeat_mark(const model::LineElement& /*element*/) const override {
        return {.offset = 0, .width = 4, .advance = 4};
    }
    [[nodiscard]] bool repeats_as_copies(const model::LineElement& /*element*/) const override {
        return false;
    }
    [[nodiscard]] double number_width(int number) const override {
        return 3.0 * static_cast<double>(std::to_string(number).size());
    }
    [[nodiscard]] TextBlock text(const model::LineElement& element, double width) const override {
        const double natural =
            2.0 *
            static_cast<double>(dynamic_cast<const model::Voice&>(element).text_form().size());
        const int lines = static_cast<int>(std::ceil(natural / width));
        std::vector<std::string> broken(lines > 1 ? static_cast<std::size_t>(lines) : 0, "…");
        return {.lines = broken, .width = std::min(natural, width), .height = 10.0 * lines};
    }
    [[nodiscard]] double rule_height(const model::LineElement& /*element*/) const override {
        return 2;
    }
    [[nodiscard]] TextBlock note(std::string_view /*text*/, double width) const override {
        return {.lines = {"not drawn"}, .width = width, .height = 10};
    }
};

PageSettings fake_page(std::size_t max_pages = 0) {
    return {.page_width = 100,
            .page_height = 110,
            .left = 0,
            .line_width = 100,
            .bottom = 110,
            .instr_gap_h = 2,
            .instr_gap_v = 2,
            .line_gap = 2,
            .text_gap = 2,
            .separator_height = 1,
            .max_per_line = 0,
            .max_pages = max_pages};
}

std::string no_note(std::size_t missing) {
    return std::to_string(missing);
}

model::Line harps(int count, int repeat = 1) {
    model::Line line;
    for (int i = 0; i < count; ++i) {
        line.push_back(icon({{{0, i % 5}}}, repeat));
    }
    return line;
}

// Rows on each page, in order.
std::vector<std::vector<std::size_t>> rows_by_page(const Layout& layout) {
    std::vector<std::vector<std::size_t>> rows;
    for (const Page& page : layout.pages) {
        rows.emplace_back();
        for (const LaidLine& line : page.lines) {
            rows.back().push_back(line.row);
        }
    }
    return rows;
}

TEST_F(PageLayoutTest, PageBreaksKeepTogetherWhatIsReadTogether) {
    using Rows = std::vector<std::vector<std::size_t>>;
    // A line of one harp takes 11 at the top of a page and 15 below another, a lyric of one
    // line 12, of two lines 22: six lines of harps take 86 of the page's 100.
    struct Case {
        const char* name;
        int harps_before;
        std::string text;
        Rows pages;
    };
    const std::vector<Case> cases{
        {"a heading goes with the line after it", 6, "##Chorus", {{0, 1, 2, 3, 4, 5}, {6, 7}}},
        {"a lyric goes with its icons", 5, std::string(60, 'l'), {{0, 1, 2, 3, 4}, {5, 6, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<model::Line> lines;
        for (int i = 0; i < c.harps_before; ++i) {
            lines.push_back(harps(1));
        }
        if (c.text.starts_with('#')) {
            lines.push_back(line_of(lyric(c.text)));
            lines.push_back(harps(1));
        } else {
            lines.push_back(harps(1));
            lines.push_back(line_of(lyric(c.text)));
            lines.push_back(harps(1));
        }
        const model::Song song = song_of(std::move(lines));
        const Layout layout = lay_out(song, fake_page(), FakeMeasure(), no_note);
        EXPECT_EQ(rows_by_page(layout), c.pages);
        EXPECT_EQ(faults_of(layout, song), std::vector<std::string>{});
    }
}

TEST_F(PageLayoutTest, ALineSplitsOnlyWhenNoPageHoldsIt) {
    // Eight harps a sub-line (10 wide, 2 apart); a line of 100 harps takes 13 sub-lines, 155
    // high, taller than the page: it starts below the line before it, seven sub-lines on the
    // first page, and the line after it follows its last six.
    std::vector<model::Line> lines;
    lines.push_back(harps(3));
    lines.push_back(harps(100));
    lines.push_back(harps(3));
    const model::Song song = song_of(std::move(lines));
    const Layout layout = lay_out(song, fake_page(), FakeMeasure(), no_note);
    ASSERT_EQ(layout.pages.size(), 2u);
    EXPECT_EQ(rows_by_page(layout), (std::vector<std::vector<std::size_t>>{{0, 1}, {1, 2}}));
    EXPECT_EQ(layout.pages[0].lines.back().sub_lines.size(), 7u);
    EXPECT_EQ(layout.pages[1].lines.front().first_sub_line,
              layout.pages[0].lines.back().sub_lines.size());
    EXPECT_FALSE(layout.cut);
}

TEST_F(PageLayoutTest, LinesKeptTogetherThatNoPageHoldsBreakOnlyBetweenSubLines) {
    // A heading, 110 harps (14 sub-lines of 8) and their lyric: taller than a page. The heading
    // opens the first page's six sub-lines; the second page could hold the other eight but not
    // their lyric, so it holds seven, and the last sub-line opens the third page with the lyric.
    std::vector<model::Line> lines;
    lines.push_back(harps(3));
    lines.push_back(line_of(lyric("##Chorus")));
    lines.push_back(harps(110));
    lines.push_back(line_of(lyric("la la")));
    lines.push_back(harps(3));
    const model::Song song = song_of(std::move(lines));
    const Layout layout = lay_out(song, fake_page(), FakeMeasure(), no_note);
    EXPECT_EQ(rows_by_page(layout),
              (std::vector<std::vector<std::size_t>>{{0, 1, 2}, {2}, {2, 3, 4}}));
    ASSERT_EQ(layout.pages.size(), 3u);
    std::size_t sub_lines = 0;
    for (const Page& page : layout.pages) {
        for (const LaidLine& line : page.lines) {
            if (line.row == 2) {
                EXPECT_EQ(line.first_sub_line, sub_lines);
                sub_lines += line.sub_lines.size();
            }
        }
    }
    EXPECT_EQ(sub_lines, 14u);
    EXPECT_EQ(layout.pages[2].lines.front().sub_lines.size(), 1u);
    EXPECT_EQ(faults_of(layout, song), std::vector<std::string>{});

    // On the last page a limit allows, lines kept together that it would split are left out
    // whole: the heading does not stay behind above the note.
    const Layout cut = lay_out(song, fake_page(1), FakeMeasure(), no_note);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(rows_by_page(cut), (std::vector<std::vector<std::size_t>>{{0}}));
    EXPECT_EQ(cut.lines_drawn, 1u);
}

TEST_F(PageLayoutTest, LineNumbersCountOnAcrossPagesAndStayInside) {
    // Six lines are numbered: numbers go on over pages, lyrics and rules are not counted, and a
    // full line leaves its last harp to the next sub-line rather than push its number out.
    std::vector<model::Line> lines;
    for (int i = 0; i < 12; ++i) {
        lines.push_back(harps(i == 3 ? 9 : 2));
        lines.push_back(line_of(lyric("la")));
    }
    const model::Song song = song_of(std::move(lines));
    const Layout layout = lay_out(song, fake_page(), FakeMeasure(), no_note);
    EXPECT_GT(layout.pages.size(), 1u);
    EXPECT_EQ(faults_of(layout, song), std::vector<std::string>{});

    // Nine harps with gaps take 9 × 12 - 2 = 106: eight fit, and the ninth goes below with the
    // number.
    const LaidLine* found = nullptr;
    for (const Page& page : layout.pages) {
        for (const LaidLine& line : page.lines) {
            found = line.row == 6 ? &line : found;
        }
    }
    ASSERT_NE(found, nullptr);
    const LaidLine& nine = *found;
    ASSERT_EQ(nine.sub_lines.size(), 2u);
    EXPECT_EQ(nine.sub_lines[0].boxes.size(), 8u);
    EXPECT_EQ(nine.sub_lines[1].boxes.back().kind, BoxKind::NUMBER);
    EXPECT_EQ(nine.number, 4);

    const model::Song five = song_of(testing::harp_lines(5));
    EXPECT_EQ(faults_of(lay_out(five, fake_page(), FakeMeasure(), no_note), five),
              std::vector<std::string>{});
    EXPECT_FALSE(is_numbered(five));
}

TEST_F(PageLayoutTest, ThePageLimitEndsTheLastPageBetweenLinesAboveTheNote) {
    std::vector<model::Line> lines;
    for (int i = 0; i < 30; ++i) {
        lines.push_back(harps(1));
    }
    const model::Song song = song_of(std::move(lines));
    const Layout layout = lay_out(song, fake_page(2), FakeMeasure(), no_note);
    ASSERT_EQ(layout.pages.size(), 2u);
    EXPECT_TRUE(layout.cut);
    // Six lines on each page: the second keeps 10 of its 100 for the note and still holds six.
    EXPECT_EQ(layout.lines_drawn, 12u);
    ASSERT_TRUE(layout.pages[1].note.has_value());
    EXPECT_FALSE(layout.pages[0].note.has_value());
    const LaidLine& last = layout.pages[1].lines.back();
    EXPECT_LE(last.bottom, layout.pages[1].note->y + EPSILON);
    EXPECT_EQ(last.row, 11u);

    const Layout unlimited = lay_out(song, fake_page(0), FakeMeasure(), no_note);
    EXPECT_FALSE(unlimited.cut);
    EXPECT_EQ(unlimited.lines_drawn, 30u);
    EXPECT_EQ(faults_of(unlimited, song), std::vector<std::string>{});
}

TEST_F(PageLayoutTest, ElementsAreNumberedFromZeroOnEveryPage) {
    std::vector<model::Line> lines;
    for (int i = 0; i < 10; ++i) {
        lines.push_back(harps(3, i == 0 ? 2 : 1));
    }
    const model::Song song = song_of(std::move(lines));
    const Layout layout = lay_out(song, fake_page(), FakeMeasure(), no_note);
    ASSERT_GT(layout.pages.size(), 1u);
    for (const Page& page : layout.pages) {
        int expected = 0;
        for (const Box& box : boxes_of(page)) {
            if (box.kind == BoxKind::INSTRUMENT) {
                EXPECT_EQ(box.index, expected++);
            }
        }
    }
}

}  // namespace
}  // namespace tavri::render::layout
