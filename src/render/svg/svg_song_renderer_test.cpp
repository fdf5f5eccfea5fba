/*
 * Renders small songs to SVG and checks the pages in two ways: by searching the markup for exact
 * text, and by reading it back into boxes whose positions can be compared. The helpers build songs
 * from rows of icons, render them through write_buffers and take the text of each page. read_page
 * then turns the nested tags, whose sizes are partly percentages, into lines, instruments and keys
 * in page units. One test compares the result of lay_out directly instead of markup. Each test
 * builds its own renderers, so a page limit or theme set in one does not reach another.
 */
#include "render/svg/svg_song_renderer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "model/instruments.h"
#include "model/theme_assets.h"
#include "render/svg/svg_markup.h"
#include "render/testing/song_fixtures.h"
#include "render/testing/theme.h"
#include "support/output.h"
#include "support/testing/temp_dir.h"
#include "support/xml_check.h"

namespace tavri::render::svg {
namespace {

using model::AspectRatio;
using model::CSSMode;
using testing::icon;
using testing::line_of;
using testing::song_of;

// The renderer's default ratio, written out again because several tests expect numbers that hold
// for it alone: a page 1333.33 units wide with ten harps to a line.
constexpr double WIDE = 16.0 / 9.0;

class SvgSongRendererTest : public ::testing::Test {
protected:
    // Built anew for each test, as the test framework constructs one fixture object per test.
    // Renderers take it by reference, and those local to a test body are gone before the fixture
    // is.
    const model::theme::ThemeAssets m_assets = render::testing::shipped_assets();
};

// Counts a match at each position where one starts, since the search goes on one character after
// the last hit: "aa" is found twice in "aaa". Callers pass a class attribute with its closing
// quote, so that "instr harp" does not also count "instr harp silent".
std::size_t count_of(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// What a page's markup places, read back in song-area units: its lines (sub-lines included),
// the instruments on each and their keys, and the repeat marks.
struct Box {
    // Four edges rather than a corner and a size, with y growing downwards as in SVG, so bottom is
    // the larger of the two vertical values.
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct PlacedLine {
    Box box;                             // in the song area
    std::vector<Box> instruments;        // in the line
    // Grows in step with instruments and pauses: the same index means the same instrument in all
    // three, and an instrument without keys still has an empty entry.
    std::vector<std::vector<Box>> keys;  // per instrument, in the line
    std::vector<double> repeat_marks;    // x in the line
    std::vector<bool> pauses;            // per instrument: a touch pause
    bool drawn = false;                  // holds an instrument, a lyric or a rule
};

struct PlacedPage {
    double top = 0;  // of the song area
    std::vector<PlacedLine> lines;
};

// Boxes that touch, or that cut into each other by no more than 0.05, do not count as overlapping,
// because the markup holds rounded numbers. With a ending at 10, a box b starting at 9.96 is clear
// of it (9.96 is not below 9.95), while one starting at 9.90 overlaps if the vertical ranges meet
// too.
bool overlap(const Box& a, const Box& b) {
    constexpr double EPS = 0.05;
    return a.left < b.right - EPS && b.left < a.right - EPS && a.top < b.bottom - EPS &&
           b.top < a.bottom - EPS;
}

// The value of the attribute in the tag, or the empty text.
std::string attribute(std::string_view tag, std::string_view name) {
    // The blank in front makes the name match as a whole: a search for width must not stop at the
    // end of a longer name such as stroke-width.
    const std::string key = fmt::format(" {}=\"", name);
    const auto at = tag.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    const auto from = at + key.size();
    // A tag cut off before the closing quote gives the rest of the text, since the length then
    // wraps to a huge value and substr clips it to what is there.
    return std::string(tag.substr(from, tag.find('"', from) - from));
}

// A number of the markup, a percentage or an em width read without its unit.
double number_of(const std::string& text) {
    // std::stod stops at the first character that is not part of the number, so "4.36%" gives 4.36
    // and "1em" gives 1. It throws on an empty text, which makes a missing attribute fail the test
    // instead of passing as 0.
    return std::stod(text);
}

// Reads the tags one by one: a regular expression over a whole page runs out of stack.
PlacedPage read_page(const std::string& page, double line_width) {
    // A page without a song area comes back without lines. Loops over its lines then check
    // nothing, which is why some tests assert the number of lines first.
    PlacedPage placed;
    const auto song = page.find(R"(class="song")");
    if (song == std::string::npos) {
        return placed;
    }
    // The class stands inside the tag of the song area, so the nearest "<svg" before it opens that
    // same tag. Its first 200 characters are taken as enough to reach the y attribute.
    placed.top = number_of(attribute(page.substr(page.rfind("<svg", song), 200), "y"));
    // Starts at the class attribute, past the opening of the song area's own tag, so the first tag
    // read is the first one inside the area.
    for (auto open = page.find('<', song); open != std::string::npos;
         open = page.find('<', open + 1)) {
        const std::string_view tag(page.data() + open, page.find('>', open) - open);
        const bool svg = tag.starts_with("<svg ");
        const std::string cls = attribute(tag, "class");
        // Matches a whole line ("line") as well as the further parts of a wrapped one
        // ("line-0-1"). A song line that wraps once therefore gives two entries here.
        if (svg && cls.starts_with("line")) {
            const double y = number_of(attribute(tag, "y"));
            placed.lines.push_back({{0, y, line_width, y + number_of(attribute(tag, "height"))},
                                    {},
                                    {},
                                    {},
                                    {},
                                    false});
            continue;
        }
        // Tags between the song area and its first line belong to no line and are passed over.
        // This also guards the call of back() below.
        if (placed.lines.empty()) {
            continue;
        }
        // Nesting is not tracked: a tag is credited to the line opened last, and a key to the
        // instrument opened last. That works because children follow their parent in the markup
        // and come before the parent's next sibling.
        PlacedLine& line = placed.lines.back();
        if (svg && cls.find("instr") != std::string::npos) {
            const double left = number_of(attribute(tag, "x"));
            // The x of an instrument is in units but its width is a percentage of the line: 4.36%
            // of 1307.33 is 57.00 units. Its height is taken as that of the whole line.
            line.instruments.push_back(
                {left, 0, left + number_of(attribute(tag, "width")) * line_width / 100,
                 line.box.bottom - line.box.top});
            line.keys.emplace_back();
            // An exact match, so a gamepad pause ("gp instr silent") gives false. The placing of
            // repeat marks is checked differently for touch pauses alone.
            line.pauses.push_back(cls == "instr harp silent");
            line.drawn = true;
        } else if (svg && (cls == "voice" || cls == "ruler")) {
            // Line numbers are also boxes with a width in em, so the width does not tell a repeat
            // mark. The box must hold a "repeat" text before its own closing tag; when no such
            // text follows at all, find gives npos and the comparison is false.
            line.drawn = true;
        } else if (svg && attribute(tag, "width").ends_with("em") &&
                   page.find(R"(class="repeat")", open) < page.find("</svg>", open)) {
            line.repeat_marks.push_back(number_of(attribute(tag, "x")));
        } else if (tag.starts_with("<use ") && attribute(tag, "x").ends_with('%') &&
                   !line.instruments.empty()) {
            const Box& instrument = line.instruments.back();
            const double width = instrument.right - instrument.left;
            const double height = instrument.bottom;
            const double left = instrument.left + number_of(attribute(tag, "x")) * width / 100;
            const double top = number_of(attribute(tag, "y")) * height / 100;
            line.keys.back().push_back({left, top,
                                        left + number_of(attribute(tag, "width")) * width / 100,
                                        top + number_of(attribute(tag, "height")) * height / 100});
        }
    }
    return placed;
}

// Makes `count` icons of one key each. The coordinates cycle with periods 3 and 5, so fifteen
// icons in a row differ before the pattern starts again. Despite the name they are drawn as
// buttons when the renderer has a gamepad.
model::Line harps(int count, int repeat = 1) {
    model::Line line;
    for (int i = 0; i < count; ++i) {
        line.push_back(icon({{{i % 3, i % 5}}}, repeat));
    }
    return line;
}

// Each line starts the key pattern afresh, so all lines are alike; tests vary the two counts to
// force wrapping and page breaks.
std::vector<model::Line> harp_lines(int lines, int per_line = 1) {
    std::vector<model::Line> all;
    for (int i = 0; i < lines; ++i) {
        all.push_back(harps(per_line));
    }
    return all;
}

// Renders with a new renderer and its default page limit. The locale is given, so no guess is made
// and no warning about it appears. A missing result or a buffer that is not text throws, which
// fails the calling test.
std::vector<std::string> render_pages(const model::theme::ThemeAssets& assets,
                                      const model::Song& song, double ratio = WIDE,
                                      std::optional<model::GamepadLayout> gamepad = std::nullopt,
                                      CSSMode css_mode = CSSMode::EMBED) {
    SvgSongRenderer renderer(assets, "en_US", ratio, gamepad);
    const auto buffers = renderer.write_buffers(song, css_mode);
    std::vector<std::string> pages;
    for (const auto& buffer : buffers.value()) {
        pages.push_back(std::get<TextBuffer>(buffer).text);
    }
    return pages;
}

TEST_F(SvgSongRendererTest, GeometryOfTheFivePageShapes) {
    // Lengths are texts because they are compared as printed, with two decimals. The columns hang
    // together: the line is the page less two margins of 13 (1333.33 - 26 = 1307.33), the gap
    // between harps is 0.13 of a harp's width, the gap between rows a tenth of its height (78.39
    // gives 7.84), and the gap for other lines a quarter of it (19.60). Changing a harp's size
    // moves all of these.
    const struct {
        AspectRatio ratio;
        std::string_view width, line_width;
        int harps;
        std::string_view harp_width, harp_height, spacing_h, spacing_v, nontonal_v;
        int gp_notes;
        std::string_view rescale;
    } cases[] = {
        {AspectRatio::WIDESCREEN, "1333.33", "1307.33", 10, "114.09", "78.39", "14.83", "7.84",
         "19.60", 20, "0.4571"},
        {AspectRatio::OLDTV, "1000.00", "974.00", 8, "105.74", "72.66", "13.75", "7.27", "18.16",
         15, "0.4541"},
        {AspectRatio::SQUARE, "750.00", "724.00", 6, "104.11", "71.54", "13.53", "7.15", "17.88",
         11, "0.4603"},
        {AspectRatio::A4, "530.30", "504.30", 4, "107.56", "73.91", "13.98", "7.39", "18.48", 8,
         "0.4408"},
        {AspectRatio::VERTPANEL, "375.00", "349.00", 3, "97.60", "67.06", "12.69", "6.71", "16.77",
         6, "0.4068"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(model::member_name(c.ratio));
        SvgSongRenderer renderer(m_assets, "en_US", model::get_ratio(c.ratio));
        EXPECT_EQ(fixed(renderer.get_view_width()), c.width);
        EXPECT_EQ(fixed(renderer.get_line_width()), c.line_width);
        EXPECT_EQ(renderer.get_max_harps_line(), c.harps);
        EXPECT_EQ(fixed(renderer.get_harp_size().first), c.harp_width);
        EXPECT_EQ(fixed(renderer.get_harp_size().second), c.harp_height);
        EXPECT_EQ(fixed(renderer.get_harp_spacings().first), c.spacing_h);
        EXPECT_EQ(fixed(renderer.get_harp_spacings().second), c.spacing_v);
        EXPECT_EQ(fixed(renderer.get_nontonal_spacings().second), c.nontonal_v);
        EXPECT_EQ(renderer.get_max_gp_notes_line(), c.gp_notes);
        EXPECT_EQ(fmt::format("{:.4f}", renderer.get_gamepad_rescale()), c.rescale);

        // A song without lines must still give one page, or front() would have nothing to return.
        model::Song song = song_of({});
        const auto pages = render_pages(m_assets, song, model::get_ratio(c.ratio));
        EXPECT_NE(pages.front().find(fmt::format(R"(viewBox="0.00 0.00 {} 750.00")", c.width)),
                  std::string::npos);
    }
}

// The song area, every line and every rule end as far from the right edge as they start from
// the left one.
TEST_F(SvgSongRendererTest, LeftAndRightMarginsAreEqual) {
    for (const AspectRatio ratio : {AspectRatio::WIDESCREEN, AspectRatio::A4}) {
        SCOPED_TRACE(model::member_name(ratio));
        // Twelve harps are more than a line holds at either ratio, ten and four, so wrapped lines
        // are measured too. The rule adds a line drawn in another way.
        std::vector<model::Line> lines = harp_lines(6, 12);
        lines.push_back(line_of(testing::rule()));
        lines.push_back(harps(12));
        model::Song song = song_of(std::move(lines));
        SvgSongRenderer renderer(m_assets, "en_US", model::get_ratio(ratio));
        const std::string page =
            std::get<TextBuffer>(renderer.write_buffers(song).value().front()).text;
        // Finds the opening of the song area's tag. The search for widths below starts here as
        // well, which leaves out the boxes of the page header.
        const auto song_at = page.rfind("<svg", page.find(R"(class="song")"));
        const std::string_view tag(page.data() + song_at, 200);
        const double left = number_of(attribute(tag, "x"));
        const double width = number_of(attribute(tag, "width"));
        EXPECT_GT(left, 0);
        EXPECT_NEAR(renderer.get_view_width() - left - width, left, 0.01);
        // Lines, separators and rules are as wide as the song area, or narrower.
        const std::regex widths(R"re(<svg x="[\d.]+" y="[\d.]+" width="([\d.]+)")re");
        // The pattern wants a plain number before the closing quote, so boxes with a width in
        // percent or em are skipped. The first match is the song area itself, which equals the
        // limit.
        for (std::sregex_iterator it(page.begin() + static_cast<long>(song_at), page.end(), widths),
             end;
             it != end; ++it) {
            EXPECT_LE(std::stod((*it)[1]), width + 0.01);
        }
        const PlacedPage placed = read_page(page, width);
        for (const PlacedLine& line : placed.lines) {
            for (const Box& instrument : line.instruments) {
                EXPECT_LE(instrument.right, width + 0.05);
            }
        }
    }
}

TEST_F(SvgSongRendererTest, LongLinesWrapAfterThePageWidthInHarps) {
    // The last case holds exactly as many harps as fit, three, and must not open a second
    // sub-line; the other two hold one more than fits.
    const struct {
        double ratio;
        int harps;
        int before_wrap;
    } cases[] = {{WIDE, 11, 10}, {1.0, 7, 6}, {0.5, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        std::vector<model::Line> lines;
        lines.push_back(harps(c.harps));
        model::Song song = song_of(std::move(lines));
        const std::string page = render_pages(m_assets, song, c.ratio).front();
        const auto wrap = page.find(R"(class="line-0-1")");
        if (c.before_wrap == c.harps) {
            EXPECT_EQ(wrap, std::string::npos);
            continue;
        }
        ASSERT_NE(wrap, std::string::npos);
        EXPECT_EQ(count_of(page.substr(0, wrap), "class=\"instr harp\""), c.before_wrap);
        EXPECT_EQ(count_of(page.substr(wrap), "class=\"instr harp\""), c.harps - c.before_wrap);
        EXPECT_NE(page.find("\n<svg x=\"0.00\" y=\"0\" width=", wrap), std::string::npos);
    }
}

TEST_F(SvgSongRendererTest, GamepadLinesWrapBeforeThePageEdge) {
    // Quick runs of three frames make gamepad instruments wider than harps: fewer fit a line.
    for (const auto& info : model::ASPECT_RATIO_TABLE) {
        SCOPED_TRACE(info.name);
        std::vector<model::Line> lines;
        lines.push_back({});
        for (int i = 0; i < 12; ++i) {
            // One icon with three keys in frames 1, 2 and 3, so they are played one after another.
            // A gamepad sets such keys side by side, which is what widens the instrument.
            lines.back().push_back(icon({{{0, 0}, 1}, {{1, 1}, 2}, {{2, 2}, 3}}));
        }
        model::Song song = song_of(std::move(lines));
        SvgSongRenderer renderer(m_assets, "en_US", model::get_ratio(info.member),
                                 model::GamepadLayout::PS1);
        const double line_width = renderer.get_line_width();
        const auto pages = renderer.write_buffers(song).value();
        const std::regex instrument(
            R"re(<svg x="([0-9.]+)" y="0" width="([0-9.]+)%"[^>]*class="gp instr")re");
        // Without this count the test would pass when the pattern matches nothing. All twelve
        // instruments must be found, on whichever page they end up.
        int drawn = 0;
        for (const auto& buffer : pages) {
            const std::string& page = std::get<TextBuffer>(buffer).text;
            for (std::sregex_iterator it(page.begin(), page.end(), instrument), end; it != end;
                 ++it) {
                const double right = std::stod((*it)[1]) + std::stod((*it)[2]) * line_width / 100;
                EXPECT_LE(right, line_width + 0.01);
                ++drawn;
            }
        }
        EXPECT_EQ(drawn, 12);
    }
}

TEST_F(SvgSongRendererTest, EveryElementIsDrawnOnceAcrossPages) {
    // Lines that end exactly where a page fills up, or just after, must not get lost.
    for (int lines = 1; lines <= 40; lines += 3) {
        for (int per_line : {1, 12}) {
            SCOPED_TRACE(fmt::format("{} lines of {}", lines, per_line));
            model::Song song = song_of(harp_lines(lines, per_line));
            const auto pages = render_pages(m_assets, song);
            std::size_t drawn = 0;
            for (const auto& page : pages) {
                drawn += count_of(page, "class=\"instr harp\"");
                EXPECT_EQ(support::xml::find_error(page), std::nullopt);
            }
            EXPECT_EQ(drawn, static_cast<std::size_t>(lines * per_line));
        }
    }
}

TEST_F(SvgSongRendererTest, LaterPagesNumberLinesOnAndTitleTheirPage) {
    model::Song song = song_of(harp_lines(14));
    const auto pages = render_pages(m_assets, song);
    ASSERT_GE(pages.size(), 2U);

    EXPECT_NE(pages[0].find("<title>Tune-0</title>"), std::string::npos);
    EXPECT_NE(pages[0].find(R"(class="headers">Original artist: Someone</text>)"),
              std::string::npos)
        << pages[0];
    // The two titles count differently: the document title numbers pages from 0, the visible one
    // from 1, so the second page is both "Tune-1" and "page 2". The artist appears on the first
    // page alone.
    EXPECT_NE(pages[1].find("<title>Tune-1</title>"), std::string::npos);
    EXPECT_NE(pages[1].find(R"(class="title">Tune (page 2)</text>)"), std::string::npos);
    EXPECT_EQ(pages[1].find(R"(class="headers")"), std::string::npos);
    // Elements are counted from 0 on every page; lines from 1 over the whole song, each once.
    std::vector<int> numbers;
    const std::regex number(R"(class="num">(\d+)</text>)");
    for (const auto& page : pages) {
        EXPECT_NE(page.find(R"(id="instr-0")"), std::string::npos);
        for (std::sregex_iterator it(page.begin(), page.end(), number), end; it != end; ++it) {
            numbers.push_back(std::stoi((*it)[1].str()));
        }
    }
    // The numbers were gathered in page order, so equality with the whole run shows that none is
    // missing, repeated or out of place across the page break.
    EXPECT_EQ(numbers, testing::one_to(14));
}

// The texts of the page's header lines of one class, in page order.
std::vector<std::string> texts_of_class(const std::string& page, std::string_view css_class) {
    // The class goes into the pattern as it stands, so it must hold no characters special to
    // regular expressions, and it must be the whole attribute. The texts come back as written in
    // the markup, with entities not decoded.
    const std::regex text(fmt::format(R"(class="{}">([^<]*)</text>)", css_class));
    std::vector<std::string> texts;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), text);
         it != std::sregex_iterator(); ++it) {
        texts.push_back((*it)[1]);
    }
    return texts;
}

TEST_F(SvgSongRendererTest, TheHeaderListsOnlyMetadataThatHasAValue) {
    // Ordered from no header line to two: the loop compares each case with the one before it, so a
    // new case has to be added where its number of headers fits.
    const struct {
        const char* name;
        std::optional<std::string> artist;
        std::optional<std::string> key;
        std::vector<std::string> headers;
    } cases[] = {
        {"none", std::nullopt, std::nullopt, {}},
        {"artist", "Ann", std::nullopt, {"Original artist: Ann"}},
        {"artist and key", "Ann", "G", {"Original artist: Ann", "Musical key: G"}},
    };
    double previous_top = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand because song_of fills in an artist, and these cases need songs that have
        // none.
        model::Song song("en_US");
        song.set_meta_value("title", "Tune");
        song.set_meta_value("artist", c.artist);
        song.set_meta_value("song_key", c.key);
        song.add_line(line_of(icon({{{0, 0}}})));
        const std::string page = render_pages(m_assets, song).front();
        EXPECT_EQ(texts_of_class(page, "title"), std::vector<std::string>{"Tune"});
        EXPECT_EQ(texts_of_class(page, "headers"), c.headers);
        // The song starts under the last header line: each line the header drops is room won.
        std::smatch song_area;
        // Excluding ">" between the two attributes keeps them in one tag. The match refers to the
        // text of `page`, which therefore has to stay alive while it is read.
        ASSERT_TRUE(std::regex_search(page, song_area,
                                      std::regex(R"re(y="([0-9.]+)"[^>]*class="song")re")));
        const double top = std::stod(song_area[1]);
        EXPECT_GT(top, previous_top);
        previous_top = top;
    }
}

TEST_F(SvgSongRendererTest, HeadingsShowTheTitleOnceAndNoStrayBlanks) {
    // The song's title is "Tune", so the first heading is dropped when it says the same. "#Verse"
    // without a blank and "#  Chorus" with two both lose the mark and the blanks around it.
    const struct {
        const char* name;
        std::string first_line;
        std::vector<std::string> headings;  // lyric headings drawn, in order
    } cases[] = {
        {"repeats the title", "# Tune", {"Chorus"}},
        {"another heading", "#Verse", {"Verse", "Chorus"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::Song song = song_of({});
        song.add_line(line_of(testing::lyric(c.first_line)));
        song.add_line(line_of(icon({{{0, 0}}})));
        song.add_line(line_of(testing::lyric("#  Chorus")));
        const std::string page = render_pages(m_assets, song).front();
        EXPECT_EQ(texts_of_class(page, "title"), std::vector<std::string>{"Tune"});
        EXPECT_EQ(texts_of_class(page, "voice h1"), c.headings);
    }
}

TEST_F(SvgSongRendererTest, EveryPageDrawsItsOwnBackground) {
    for (const auto& [theme, fill] : {std::pair{"light", "#ffffff"}, {"dark", "#36393f"}}) {
        SCOPED_TRACE(theme);
        // Fourteen lines need a second page, so the background is checked on a later page and not
        // just on the first.
        model::Song song = song_of(harp_lines(14));
        SvgSongRenderer renderer(m_assets, "en_US", WIDE, std::nullopt, theme);
        const auto buffers = renderer.write_buffers(song, CSSMode::XML);
        ASSERT_GE(buffers->size(), 2U);
        for (const auto& buffer : *buffers) {
            const std::string& page = std::get<TextBuffer>(buffer).text;
            // Under everything else: right after the document's title, before the header.
            const std::string rect = fmt::format(
                "</title>\n<rect x=\"0.00\" y=\"0.00\" width=\"1333.33\" height=\"750.00\" "
                "fill=\"{}\" class=\"page\"/>\n<svg x=\"13.00\"",
                fill);
            EXPECT_NE(page.find(rect), std::string::npos) << page.substr(0, 400);
        }
    }
}

TEST_F(SvgSongRendererTest, LineNumbersOnlyInSongsOfSixLinesOrMore) {
    // One case on each side of the threshold, on a square page.
    for (int lines : {5, 6}) {
        SCOPED_TRACE(lines);
        model::Song song = song_of(harp_lines(lines));
        const std::string page = render_pages(m_assets, song, 1.0).front();
        EXPECT_EQ(page.find("class=\"num\"") != std::string::npos, lines == 6);
    }
    model::Song song = song_of(harp_lines(11));
    const std::string page = render_pages(m_assets, song).front();
    // After the harp (114.09) and its spacing (14.83), as wide as its digits.
    EXPECT_NE(page.find("\n<svg x=\"128.92\" y=\"0%\" width=\"1em\" height=\"100%\">"
                        "\n<text x=\"2%\" y=\"98%\" class=\"num\">1</text></svg>\n"),
              std::string::npos);
}

TEST_F(SvgSongRendererTest, SeparatorsSetKeysApartFromTheLineAbove) {
    std::vector<model::Line> lines;
    lines.push_back(harps(1));
    lines.push_back(harps(1));
    lines.push_back(line_of(testing::lyric("words")));
    lines.push_back(harps(1));
    lines.push_back(line_of(testing::rule()));
    lines.push_back(harps(1));
    model::Song song = song_of(std::move(lines));
    const std::string page = render_pages(m_assets, song).front();

    // Writes the page as a short string, a dash for each separator and the digit for each line.
    // The first group matches separators, the second the ids of lines; ids must stay below 10 for
    // the string to be read without doubt.
    const std::regex line_or_sep(R"re((class="sep")|id="line-(\d+)")re");
    std::string sequence;
    for (std::sregex_iterator it(page.begin(), page.end(), line_or_sep), end; it != end; ++it) {
        sequence += (*it)[1].matched ? "-" : (*it)[2].str();
    }
    // Keys get a separator after keys (before 1) and after a lyric (before 3). There is none
    // before the lyric (2), before the rule (4) or before keys that follow a rule (5).
    EXPECT_EQ(sequence, "0-12-345");
}

TEST_F(SvgSongRendererTest, StyleSheetByCssMode) {
    model::Song song = song_of(harp_lines(1));
    const std::string embed =
        render_pages(m_assets, song, WIDE, std::nullopt, CSSMode::EMBED).front();
    // The sheet is wrapped in CDATA so that its text needs no escaping inside XML, and it sits
    // within the definitions, before they are closed.
    EXPECT_NE(embed.find("\n<style type=\"text/css\"><![CDATA[\n/* tavrimusic"), std::string::npos);
    EXPECT_NE(embed.find("\n]]></style></defs>\n<title>"), std::string::npos);

    const std::string import =
        render_pages(m_assets, song, WIDE, std::nullopt, CSSMode::IMPORT).front();
    EXPECT_NE(
        import.find("\n<style type=\"text/css\">@import url(../css/main.css);</style></defs>"),
        std::string::npos);
    // The template's own closing tag must not come along with its symbols, or the definitions
    // would end before the style element.
    EXPECT_EQ(count_of(import, "</defs>"), 1U);

    const std::string link = render_pages(m_assets, song, WIDE, std::nullopt, CSSMode::XML).front();
    // With CSSMode::XML the sheet is named by a processing instruction, which has to stand before
    // the root element; the page then holds no style element.
    EXPECT_TRUE(link.starts_with(
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<?xml-stylesheet href=\"../css/main.css\" "
        "type=\"text/css\" alternate=\"no\" media=\"all\"?>\n<svg baseProfile=\"full\""));
    EXPECT_EQ(link.find("<style"), std::string::npos);
    for (const auto& page : {embed, import, link}) {
        EXPECT_EQ(support::xml::find_error(page), std::nullopt);
        EXPECT_NE(page.find("<symbol id=\"instr\""), std::string::npos);
    }
}

TEST_F(SvgSongRendererTest, RepeatsAreMarkedOrCountedOut) {
    std::vector<model::Line> lines;
    lines.push_back(harps(1, 2));
    model::Song song = song_of(std::move(lines));
    const std::string page = render_pages(m_assets, song).front();
    // 114.09 is the width of one harp at this ratio: the mark starts at the harp's right edge.
    EXPECT_NE(page.find("</svg>\n<svg x=\"114.09\" y=\"0%\" width=\"1em\""), std::string::npos);

    std::vector<model::Line> pauses;
    // A pause played three times. On a gamepad it is drawn three times and gets no mark, unlike
    // the repeated harp above.
    pauses.push_back(line_of(icon({}, 3)));
    model::Song gamepad_song = song_of(std::move(pauses));
    const std::string gamepad_page =
        render_pages(m_assets, gamepad_song, WIDE, model::GamepadLayout::PS1).front();
    EXPECT_EQ(count_of(gamepad_page, "class=\"gp instr silent\""), 3U);
    EXPECT_EQ(gamepad_page.find("class=\"repeat\""), std::string::npos);
}

TEST_F(SvgSongRendererTest, GamepadLineTakesTheSizeOfItsFullestChord) {
    std::vector<model::Line> lines;
    lines.push_back(line_of(icon({{{0, 0}}}), icon({{{0, 0}}, {{1, 1}}, {{2, 2}}})));
    model::Song song = song_of(std::move(lines));
    const std::string page = render_pages(m_assets, song, WIDE, model::GamepadLayout::PS1).front();
    // Three buttons of 110 × 0.4571, two gaps of 0.08 of one and the panel's padding of 0.12
    // above and below: 3.4 buttons, 171 units, rounded.
    EXPECT_NE(page.find(R"(height="171.00" class="line" id="line-0")"), std::string::npos);
    EXPECT_NE(page.find(R"(id="psbroken")"), std::string::npos);  // the template's symbols
    EXPECT_EQ(count_of(page, R"(class="gp instr")"), 2U);
    // Each instrument a button and its panel's padding wide (1.24 × 46 of 1307.33 units), each
    // button inside the padding and a chord's share of the line high; the lone button's panel
    // as tall as its own button.
    EXPECT_EQ(count_of(page, R"(width="4.36%" height="100%" class="gp instr")"), 2U);
    // The percentages follow from the sizes in buttons: 0.12 / 1.24 = 9.68% and 1 / 1.24 = 80.65%
    // across, 0.12 / 3.4 = 3.53% and 1 / 3.4 = 29.41% down. Two buttons sit in the top place, one
    // per instrument, and four are drawn in all (1 + 3). The lone button's panel is 1.24 / 3.4 =
    // 36.47% of the line.
    EXPECT_EQ(count_of(page, R"(x="9.68%" y="3.53%" width="80.65%" height="29.41%")"), 2U);
    EXPECT_EQ(count_of(page, R"(width="80.65%" height="29.41%")"), 4U);
    EXPECT_EQ(count_of(page, R"(class="gppanel" x="0%" y="0%" width="100%" height="36.47%")"), 1U);
}

// Lines that mix what makes gamepad instruments differ in size: single buttons, quick runs,
// chords, pauses and repeats.
std::vector<model::Line> mixed_lines() {
    // The row of fourteen is longer than even the widest page takes, so it wraps in each shape. A
    // count of 12 brings in a repeat of two digits, and the pause stands between sounding icons so
    // that both its neighbours are checked.
    std::vector<model::Line> lines;
    lines.push_back(line_of(icon({{{0, 0}, 1}, {{1, 1}, 2}, {{2, 2}, 3}}), icon({{{0, 1}}}, 2),
                            icon({{{0, 2}}, {{1, 0}}}), icon({}),
                            icon({{{1, 3}, 1}, {{2, 4}, 2}}, 3), icon({{{2, 0}}}, 12),
                            icon({{{0, 0}}})));
    lines.push_back(line_of(icon({{{0, 0}}, {{1, 1}}, {{2, 2}}}), icon({{{0, 3}, 1}, {{1, 4}, 2}}),
                            icon({}, 2), icon({{{2, 1}}})));
    lines.push_back(harps(14, 2));
    return lines;
}

TEST_F(SvgSongRendererTest, InstrumentsKeysAndRepeatMarksOfALineDoNotOverlap) {
    const struct {
        double ratio;
        std::optional<model::GamepadLayout> gamepad;
    } cases[] = {
        {WIDE, model::GamepadLayout::SW1},
        {model::get_ratio(AspectRatio::A4), model::GamepadLayout::PS1},
        {WIDE, std::nullopt},
        {model::get_ratio(AspectRatio::VERTPANEL), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.ratio, c.gamepad.has_value()));
        model::Song song = song_of(mixed_lines());
        SvgSongRenderer renderer(m_assets, "en_US", c.ratio, c.gamepad);
        const double gap = renderer.get_instr_spacings().first;
        // Held in a variable because a loop straight over value() can be left with a reference
        // into an optional that has already been destroyed.
        const RenderBuffers buffers = renderer.write_buffers(song).value();
        for (const auto& buffer : buffers) {
            const PlacedPage page =
                read_page(std::get<TextBuffer>(buffer).text, renderer.get_line_width());
            for (const PlacedLine& line : page.lines) {
                for (std::size_t i = 0; i < line.instruments.size(); ++i) {
                    const Box& instrument = line.instruments[i];
                    EXPECT_LE(instrument.right, renderer.get_line_width() + 0.05);
                    if (i > 0) {
                        // Comparing neighbours is enough as long as the instruments run from left
                        // to right in the markup.
                        EXPECT_FALSE(overlap(line.instruments[i - 1], instrument))
                            << "instrument " << i << " at " << instrument.left;
                    }
                    const auto& keys = line.keys[i];
                    for (std::size_t k = 0; k < keys.size(); ++k) {
                        EXPECT_GE(keys[k].left, instrument.left - 0.05);
                        EXPECT_LE(keys[k].right, instrument.right + 0.05)
                            << "key " << k << " of instrument " << i;
                        EXPECT_LE(keys[k].bottom, instrument.bottom + 0.05);
                        // A touch key is a mark drawn over a key shape, in a box that the
                        // square symbols do not fill; a button fills its box.
                        for (std::size_t other = 0; c.gamepad && other < k; ++other) {
                            EXPECT_FALSE(overlap(keys[other], keys[k]))
                                << "keys " << other << " and " << k << " of instrument " << i;
                        }
                    }
                }
                // A mark stands right after the element it repeats, or beside a touch
                // pause's sign, and before the next one with the room of a text height.
                for (const double mark : line.repeat_marks) {
                    // The mark belongs to the last instrument that does not start to the right of
                    // it. If even the first one did, there would be nothing before it, and
                    // std::prev below would step outside the list; hence the assertion.
                    const auto next =
                        std::find_if(line.instruments.begin(), line.instruments.end(),
                                     [&](const Box& instrument) { return instrument.left > mark; });
                    ASSERT_NE(next, line.instruments.begin());
                    const auto element = std::prev(next) - line.instruments.begin();
                    double element_end = std::prev(next)->right;
                    double room = gap;
                    if (line.pauses[element]) {
                        // The sign is square, centred in its key's box.
                        const Box& sign = line.keys[element].front();
                        // The centre of the box plus half the side of the square, whose side is
                        // the box's height. A key from 10 to 110 across and 0 to 60 down has its
                        // centre at 60 and half a side of 30, so the sign ends at (10 + 110 + 60 -
                        // 0) / 2 = 90.
                        element_end = (sign.left + sign.right + sign.bottom - sign.top) / 2;
                        room = gap / 2;
                    }
                    // Widths are percentages of the line with two decimals.
                    const double rounding = 0.05 + 0.00005 * renderer.get_line_width();
                    EXPECT_GE(mark, element_end - rounding);
                    EXPECT_LE(mark, element_end + room);
                    if (next != line.instruments.end()) {
                        EXPECT_GE(next->left - mark, 16.0);
                    }
                }
            }
        }
    }
}

TEST_F(SvgSongRendererTest, APageWithRoomLeftTakesTheNextLine) {
    // Headings, lyrics, rules and lines of buttons or harps of every height, long enough for
    // several pages in every case.
    const auto song_lines = [] {
        std::vector<model::Line> lines;
        for (int verse = 0; verse < 4; ++verse) {
            lines.push_back(line_of(testing::layer_mark("Verse")));
            // The temporary vector lives as long as the loop, so its lines can be moved out of it.
            for (model::Line& line : mixed_lines()) {
                lines.push_back(std::move(line));
            }
            lines.push_back(line_of(testing::lyric("words under the keys")));
            lines.push_back(line_of(testing::rule()));
        }
        return lines;
    };
    const struct {
        double ratio;
        std::optional<model::GamepadLayout> gamepad;
    } cases[] = {
        {WIDE, model::GamepadLayout::SW1},
        {model::get_ratio(AspectRatio::A4), model::GamepadLayout::PS1},
        {WIDE, std::nullopt},
        {model::get_ratio(AspectRatio::A4), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.ratio, c.gamepad.has_value()));
        model::Song song = song_of(song_lines());
        SvgSongRenderer renderer(m_assets, "en_US", c.ratio, c.gamepad);
        const layout::Layout laid = renderer.lay_out(song);
        ASSERT_GE(laid.pages.size(), 2U);
        // The widest band the pages leave between two lines: a line needs at most that much
        // room above it besides its own height.
        double widest_gap = 0;
        for (const layout::Page& page : laid.pages) {
            for (std::size_t i = 1; i < page.lines.size(); ++i) {
                widest_gap = std::max(widest_gap,
                                      page.lines[i].sub_lines.front().y - page.lines[i - 1].bottom);
            }
        }
        // Stops before the last page, which may end anywhere because nothing follows it.
        for (std::size_t i = 0; i + 1 < laid.pages.size(); ++i) {
            SCOPED_TRACE(fmt::format("page {}", i));
            const layout::Page& page = laid.pages[i];
            const layout::Page& next = laid.pages[i + 1];
            // The song may reach down to 742.5, the page height of 750 less the bottom margin of
            // 7.5. Line positions count from the top of the song area, so that offset is taken off
            // as well.
            const double room = 742.5 - page.song_top - page.lines.back().bottom;
            // What opens the next page and is read with it: a heading, rule or layer mark with
            // the line after it, icons with the lyric after them.
            std::size_t end = 0;
            // Extends the group one line at a time and stays within the page: `end` is the last
            // line that has to move together with the first. A heading followed by keys and then a
            // lyric gives a group of three.
            while (end + 1 < next.lines.size() &&
                   (layout::keeps_with_next(song.get_line(next.lines[end].row)) ||
                    layout::is_lyric(song.get_line(next.lines[end + 1].row)))) {
                ++end;
            }
            const double next_height =
                next.lines[end].bottom - next.lines.front().sub_lines.front().y;
            // If the room were at least the widest gap plus the group's height, the group could
            // have stood on the earlier page. With gaps of up to 20 and a group 70 high, 100 units
            // left over would fail and 85 would pass.
            EXPECT_LT(room, widest_gap + next_height)
                << room << " units left for lines " << next_height << " high";
        }
    }
}

TEST_F(SvgSongRendererTest, LinesOfButtonsAreSetApartByLessThanTwoButtons) {
    for (const auto& info : model::ASPECT_RATIO_TABLE) {
        SCOPED_TRACE(info.name);
        model::Song song = song_of(harp_lines(3));
        SvgSongRenderer renderer(m_assets, "en_US", model::get_ratio(info.member),
                                 model::GamepadLayout::PS1);
        const PlacedPage page =
            read_page(std::get<TextBuffer>(renderer.write_buffers(song).value().front()).text,
                      renderer.get_line_width());
        // Asserted first because the loop would check nothing on a page with fewer than two lines.
        // It also shows that all three lines fit the first page in each shape.
        ASSERT_EQ(page.lines.size(), 3U);
        for (std::size_t i = 1; i < page.lines.size(); ++i) {
            // The limit is expressed in the line's own height, so it grows and shrinks with the
            // buttons from one page shape to the next.
            const double height = page.lines[i].box.bottom - page.lines[i].box.top;
            EXPECT_LT(page.lines[i].box.top - page.lines[i - 1].box.bottom, 2 * height);
        }
    }
}

TEST_F(SvgSongRendererTest, RuleTextsStandClearOfTheirRule) {
    // The baseline of a rule's heading is at least a text height below the rule, so that the
    // letters never reach it.
    for (const std::string_view code : {"--", "__", "=="}) {
        SCOPED_TRACE(code);
        std::unique_ptr<model::Ruler> ruler;
        // The code "==" makes a layer and the other two make plain rulers; both kinds carry a text
        // and have to keep it clear of the rule.
        if (code == "==") {
            ruler = std::make_unique<model::Layer>(code);
        } else {
            ruler = std::make_unique<model::Ruler>(code);
        }
        ruler->set_text("Chorus");
        std::vector<model::Line> lines;
        lines.push_back(line_of(std::move(ruler)));
        lines.push_back(harps(1));
        model::Song song = song_of(std::move(lines));
        const std::string page = render_pages(m_assets, song).front();
        const std::regex line_of_rule(R"re(height="([0-9.]+)" class="line" id="line-0">)re");
        const std::regex rule_at(R"re(y1="([0-9.]+)%")re");
        const std::regex text_at(R"re(<text x="0%" y="([0-9.]+)%")re");
        std::smatch height;
        ASSERT_TRUE(std::regex_search(page, height, line_of_rule));
        const auto from = static_cast<std::size_t>(height.position(0));
        // Cuts the page from the line's height to the end of its first text, so that the
        // percentages found below belong to this line and not to the harps after it.
        const std::string line = page.substr(from, page.find("</text>", from) - from);
        std::smatch text;
        ASSERT_TRUE(std::regex_search(line, text, text_at)) << line;
        // A rule may consist of several strokes, and the lowest one is nearest to the text, so the
        // largest y counts.
        double rule = 0;
        for (std::sregex_iterator it(line.begin(), line.end(), rule_at), end; it != end; ++it) {
            rule = std::max(rule, std::stod((*it)[1]));
        }
        EXPECT_GE((std::stod(text[1]) - rule) * std::stod(height[1]) / 100, 16.0) << line;
    }
}

TEST_F(SvgSongRendererTest, EachSubLineOfButtonsIsAsTallAsItsOwnFullestChord) {
    // Ten single buttons fill the first sub-line at 16/9; a chord of three follows alone.
    model::Line line = harps(10);
    line.push_back(icon({{{0, 0}}, {{1, 1}}, {{2, 2}}}));
    std::vector<model::Line> lines;
    lines.push_back(std::move(line));
    model::Song song = song_of(std::move(lines));
    SvgSongRenderer renderer(m_assets, "en_US", WIDE, model::GamepadLayout::SW1);
    const PlacedPage page =
        read_page(std::get<TextBuffer>(renderer.write_buffers(song).value().front()).text,
                  renderer.get_line_width());
    // One song line, but two entries, because read_page lists the parts of a wrapped line
    // separately.
    ASSERT_EQ(page.lines.size(), 2U);
    // A button with its panel's padding (1.24 buttons), then three (3.4 buttons).
    EXPECT_DOUBLE_EQ(page.lines[0].box.bottom - page.lines[0].box.top, 62);
    EXPECT_DOUBLE_EQ(page.lines[1].box.bottom - page.lines[1].box.top, 171);
}

TEST_F(SvgSongRendererTest, HostileTextsGiveWellFormedPages) {
    std::vector<model::Line> lines;
    // Covers markup, both kinds of quote, the sequence that ends a CDATA section, and a control
    // character that XML does not allow. The hexadecimal escape stands at the end of the literal
    // because it would take in any hexadecimal digits after it.
    lines.push_back(line_of(testing::lyric("Tom & Jerry <script>x</script> \"q\" 'a' ]]> \x01")));
    lines.push_back(line_of(testing::layer_mark("# <b>& </svg>")));
    lines.push_back(harps(2));
    model::Song song = song_of(std::move(lines), "</title><x>&amp;\xff");
    // The title is left out here and the one given to song_of stays, as the document title
    // expected below shows.
    song.set_meta(
        {.title = std::nullopt, .artist = "A&B", .transcript = "<!--", .song_key = std::nullopt});
    for (const CSSMode mode : {CSSMode::EMBED, CSSMode::XML}) {
        const std::string page = render_pages(m_assets, song, WIDE, std::nullopt, mode).front();
        EXPECT_EQ(support::xml::find_error(page), std::nullopt) << page;
        // The title keeps its tags as escaped text, and its "&amp;" is escaped once more; the
        // invalid byte is dropped. The lyric is treated differently: its tags are removed while
        // the text between them stays, and the control character vanishes, leaving the blank
        // before it.
        EXPECT_NE(page.find("<title>&lt;/title&gt;&lt;x&gt;&amp;amp;-0</title>"),
                  std::string::npos);
        EXPECT_NE(page.find("Tom &amp; Jerry x &quot;q&quot; &apos;a&apos; ]]&gt; </text>"),
                  std::string::npos);
    }
}

// A song cut at the page limit ends its last page between two lines, says there how many
// lines are not drawn, and is reported once with the lines drawn. Rows of 12 harps take two
// sub-lines, so a page bottom can fall between the two.
TEST_F(SvgSongRendererTest, ASongCutAtThePageLimitEndsBetweenLinesAndSaysSo) {
    const std::regex warning(
        R"(tavrimusic: warning: Tune: the SVG sheet was cut at the page limit \((\d+)\): its pages )"
        R"(hold (\d+) of the song's 200 lines\. The PDF booklet and the HTML sheet hold the )"
        R"(whole song\.\n)");
    for (const std::size_t limit : {1U, 2U, 3U, 15U}) {
        SCOPED_TRACE(limit);
        model::Song song = song_of(harp_lines(200, 12));
        // Set up before rendering so that it catches the warning, which goes to support::print
        // when no other sink is given.
        support::OutputCapture capture;
        SvgSongRenderer renderer(m_assets, "en_US");
        renderer.set_max_pages(limit);
        const RenderBuffers buffers = renderer.write_buffers(song).value();
        ASSERT_EQ(buffers.size(), limit);
        std::smatch match;
        // Kept as a named string because the match holds positions in it and is read further down.
        const std::string printed = capture.text();
        ASSERT_TRUE(std::regex_match(printed, match, warning)) << printed;
        EXPECT_EQ(match[1].str(), std::to_string(limit));
        const std::size_t drawn = std::stoul(match[2].str());
        std::size_t harps = 0;
        for (const auto& buffer : buffers) {
            harps += count_of(std::get<TextBuffer>(buffer).text, "class=\"instr harp\"");
        }
        // Holds when no line is cut in two. With five lines reported there must be 60 harps; had
        // the first part of the sixth also been drawn, there would be 70.
        EXPECT_EQ(harps, drawn * 12);
        const std::string& last = std::get<TextBuffer>(buffers.back()).text;
        EXPECT_EQ(support::xml::find_error(last), std::nullopt);
        EXPECT_EQ(count_of(last, fmt::format("The song goes on: {} more lines are not drawn",
                                             200 - drawn)),
                  1U);
        // With a limit of one the first page is also the last and carries the note, so there is no
        // earlier page to check.
        if (limit > 1) {
            EXPECT_EQ(count_of(std::get<TextBuffer>(buffers.front()).text, "The song goes on"), 0U);
        }
    }
}

TEST_F(SvgSongRendererTest, WithoutALimitEveryPageIsWrittenAndNothingSaid) {
    model::Song song = song_of(harp_lines(200, 12));
    support::OutputCapture capture;
    SvgSongRenderer renderer(m_assets, "en_US");
    // Zero lifts the limit. The same song is cut at 15 pages in the test above, so getting more
    // than 15 here shows that no limit was applied.
    renderer.set_max_pages(0);
    const RenderBuffers buffers = renderer.write_buffers(song).value();
    EXPECT_GT(buffers.size(), 15U);
    std::size_t harps = 0;
    for (const auto& buffer : buffers) {
        harps += count_of(std::get<TextBuffer>(buffer).text, "class=\"instr harp\"");
        EXPECT_EQ(count_of(std::get<TextBuffer>(buffer).text, "The song goes on"), 0U);
    }
    EXPECT_EQ(harps, 200U * 12U);
    // The locale is given, so no warning about a guessed one is expected either, and the output
    // must be empty.
    EXPECT_EQ(capture.text(), "");
}

TEST_F(SvgSongRendererTest, TemplateDefinitionsAreCopiedBetweenTheDefsTags) {
    // The first text has two pairs of tags: the copy runs from the first opening to the last
    // closing and so contains a closing and an opening tag of its own. The second has an element
    // whose name merely begins with "defs", which must not be taken for the opening. The third has
    // none, and the result is empty.
    const struct {
        std::string_view template_text;
        std::string_view defs;
    } cases[] = {
        {"<svg><defs id=\"a\">\n<symbol id=\"s\"/>\n</defs><defs></defs></svg>",
         "\n<symbol id=\"s\"/>\n</defs><defs>"},
        {"<svg><defsx/><defs><g/></defs></svg>", "<g/>"},
        {"<svg><g/></svg>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.template_text);
        // A small theme folder with a template, a style sheet and one image. It is declared before
        // the assets that are read from it, so it is removed after they are gone.
        support::testing::TempDir root;
        root.write("svg/light/mobile.svg", c.template_text);
        root.write("css/light/svg.css", ".title {}");
        root.write("png/light/mobile/instr.png", "");
        // The message function does nothing, which keeps any remarks about so sparse a theme out
        // of the test's output.
        const model::theme::ThemeAssets assets(
            root.path(), [](std::string_view) {}, "en_US");
        SvgSongRenderer renderer(assets, "en_US");
        EXPECT_EQ(renderer.load_svg_template(), c.defs);
        model::Song song = song_of(harp_lines(1));
        const std::string page = render_pages(assets, song).front();
        // The page writes the opening tag itself and puts the style sheet after the copied
        // symbols. With a template that has no definitions, the style element follows the opening
        // tag directly.
        EXPECT_NE(page.find(fmt::format("\n<defs>{}\n<style", c.defs)), std::string::npos);
    }
}

}  // namespace
}  // namespace tavri::render::svg
