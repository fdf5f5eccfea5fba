/*
 * Checks the PNG sheets by rendering small songs and reading the result back as pixels. The
 * fixture holds the theme assets and a list of the messages received; its render helper builds a
 * new renderer for each call, so no scale or page limit carries over from one song to the next.
 * Each page is decoded from its PNG bytes, and the tests then compare single pixels, count inked
 * ones or compare whole buffers. Where a position is needed, the test asks a renderer built with
 * the same arguments for its layout or sizes, so few expectations depend on the exact metrics of
 * the pictures and fonts.
 */
#include "render/png/png_song_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "model/instruments.h"
#include "model/sheet_layout.h"
#include "model/theme_assets.h"
#include "render/testing/song_fixtures.h"
#include "render/testing/theme.h"

namespace tavri::render::png {
namespace {

using testing::harp_lines;
using testing::icon;
using testing::line_of;
using testing::song_of;

// On a sheet 1500 pixels high this gives 1500 * 16 / 9 = 2666.7, rounded to a page 2667 pixels
// wide.
constexpr double WIDE = 16.0 / 9.0;

// Turns one output buffer back into pixels. A text buffer makes std::get throw, and bytes that do
// not decode throw below, so a test ends there instead of going on with an empty picture.
Picture decoded(const RenderBuffer& buffer) {
    std::optional<Picture> picture = Picture::decode_png(std::get<ByteBuffer>(buffer).bytes);
    if (!picture) {
        throw std::runtime_error("not a PNG");
    }
    return std::move(*picture);
}

// The last instrument drawn on the page.
const layout::Box& last_instrument(const layout::Page& page) {
    // The last sub-line of the last line ends the page, and searching its boxes backwards passes
    // over other kinds of box that follow the instrument. The page must have an instrument in that
    // sub-line, and must outlive the returned reference, which points into it.
    const auto& boxes = page.lines.back().sub_lines.back().boxes;
    const auto found = std::ranges::find_if(boxes.rbegin(), boxes.rend(), [](const auto& box) {
        return box.kind == layout::BoxKind::INSTRUMENT;
    });
    EXPECT_NE(found, boxes.rend());
    return *found;
}

// Equal channels from 100 to 200 count as grey, which leaves out the white background (255),
// near-black text and every coloured pixel.
bool is_grey(Rgba colour) {
    return colour.red == colour.green && colour.green == colour.blue && colour.red >= 100 &&
           colour.red <= 200;
}

class PngSongRendererTest : public ::testing::Test {
protected:
    // A member, so that it lives through the whole test, including the renderers that a test
    // builds itself.
    const model::theme::ThemeAssets m_assets = render::testing::shipped_assets();

    // Renders with a fixed locale, so no warning about a guessed one gets into m_messages. If the
    // renderer gives no buffers, value() throws and the test fails.
    RenderBuffers render(const model::Song& song, double ratio = WIDE,
                         std::optional<model::GamepadLayout> gamepad = std::nullopt,
                         std::string theme = "light", int threads = 2) {
        PngSongRenderer renderer(m_assets, "en_US", ratio, gamepad, std::move(theme), sink());
        renderer.set_encoding_threads(threads);
        return renderer.write_buffers(song).value();
    }
    // Copies each message, since a string_view need not outlive the call. Messages of several
    // renders in one test pile up in the same list.
    support::MessageSink sink() {
        return [this](std::string_view line) { m_messages.emplace_back(line); };
    }

    std::vector<std::string> m_messages;
};

// The width is 1500 times the ratio to the nearest integer, and the line loses the left margin of
// 13 on both sides: for A4, 1500 * 0.70707 = 1060.6 gives 1061, and 1061 - 26 = 1035.
TEST_F(PngSongRendererTest, PageShapesFollowTheAspectRatio) {
    const struct {
        double ratio;
        IntPair page;
        int line_width;
        int max_harps;
        int max_notes;
    } cases[] = {
        {WIDE, {2667, 1500}, 2641, 10, 20}, {4.0 / 3.0, {2000, 1500}, 1974, 8, 15},
        {1.0, {1500, 1500}, 1474, 6, 11},   {0.7070707070707071, {1061, 1500}, 1035, 4, 8},
        {0.5, {750, 1500}, 724, 3, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        const PngSongRenderer renderer(m_assets, "en_US", c.ratio, std::nullopt, "light", sink());
        EXPECT_EQ(renderer.get_sheet_size(), c.page);
        EXPECT_EQ(renderer.get_line_width(), c.line_width);
        EXPECT_EQ(renderer.get_max_harps_line(), c.max_harps);
        EXPECT_EQ(renderer.get_max_gp_notes_line(), c.max_notes);
        model::Song song = song_of(harp_lines(1, 3));
        const RenderBuffers pages = render(song, c.ratio);
        ASSERT_EQ(pages.size(), 1U);
        const Picture page = decoded(pages[0]);
        EXPECT_EQ(page.size(), (Size{c.page.first, c.page.second}));
        // The bottom right corner lies outside the margins and far from the single line of harps,
        // so an opaque white pixel there shows that the background fills the whole sheet.
        EXPECT_EQ(page.pixel(page.width() - 1, page.height() - 1), (Rgba{255, 255, 255, 255}));
    }
    EXPECT_TRUE(m_messages.empty());
}

// A touch pause played three times: its "x3" right beside the sign in the middle of the
// pause's room, level with it, whatever the page's shape.
TEST_F(PngSongRendererTest, APauseCountStandsBesideItsSign) {
    for (const model::AspectRatio ratio :
         {model::AspectRatio::WIDESCREEN, model::AspectRatio::A4, model::AspectRatio::VERTPANEL}) {
        SCOPED_TRACE(model::member_name(ratio));
        std::vector<model::Line> lines;
        lines.push_back(line_of(icon({}, 3)));
        model::Song song = song_of(std::move(lines));
        PngSongRenderer renderer(m_assets, "en_US", model::get_ratio(ratio), std::nullopt, "light",
                                 sink());
        // Only the layout comes from this renderer; the pixels come from a second one inside
        // render(). Both get the same arguments, so the box found here can be used to read that
        // page.
        const layout::Page laid = renderer.lay_out(song).pages.front();
        const layout::Box& pause = laid.lines.front().sub_lines.front().boxes.front();
        const Picture page = decoded(render(song, model::get_ratio(ratio)).front());
        // The columns and rows that hold ink in the pause's band, from the left margin on.
        const Rgba background = page.pixel(0, 0);
        const int left = PngSongRenderer::SHEET_MARGINS.first;
        // The box's y counts from the top of the song area, so song_top is added to get a row of
        // the page.
        const int top = static_cast<int>(laid.song_top + pause.y);
        std::vector<int> columns;
        std::vector<int> rows;
        // Each inked pixel adds one entry to both lists, so a column with several inked rows
        // appears several times.
        for (int x = left; x < page.width(); ++x) {
            for (int y = top; y < top + static_cast<int>(pause.height); ++y) {
                if (page.pixel(x, y) != background) {
                    columns.push_back(x);
                    rows.push_back(y);
                }
            }
        }
        ASSERT_FALSE(columns.empty());
        // The sign, then a gap, then the count: the widest gap between two inked columns.
        std::sort(columns.begin(), columns.end());
        int gap = 0;
        int sign_right = 0;
        // Repeated columns differ by 0 and neighbouring ones by 1, so only a real blank stands
        // out. Columns 40, 40, 41, 55 give a gap of 14 and a sign_right of 41, the last inked
        // column before the blank.
        for (std::size_t i = 1; i < columns.size(); ++i) {
            if (columns[i] - columns[i - 1] > gap) {
                gap = columns[i] - columns[i - 1];
                sign_right = columns[i - 1];
            }
        }
        EXPECT_GT(sign_right, left + pause.width / 2);  // the sign is in the middle
        EXPECT_LE(gap, renderer.get_instr_spacings(renderer.get_harp_rescale()).first / 2);
        // Level with the sign: nothing below the sign's lowest row.
        const auto [lowest, highest] = std::minmax_element(rows.begin(), rows.end());
        EXPECT_LT(*highest - *lowest, pause.height / 2);
    }
}

// Reads the same corner as the test of page shapes, where the light theme gives white.
TEST_F(PngSongRendererTest, DarkThemePageHasTheDarkBackground) {
    model::Song song = song_of(harp_lines(2));
    const Picture page = decoded(render(song, WIDE, std::nullopt, "dark").at(0));
    EXPECT_EQ(page.pixel(page.width() - 1, page.height() - 1), (Rgba{54, 57, 63, 255}));
}

TEST_F(PngSongRendererTest, HarpRescaleFitsTheLongestLineAndNeverEnlarges) {
    PngSongRenderer wide(m_assets, "en_US", WIDE, std::nullopt, "light", sink());
    const double harp_width = wide.get_harp_size().first;
    // The expected scale below divides by this width, so a missing harp picture has to stop the
    // test here.
    ASSERT_GT(harp_width, 0);
    // Four harps are well within the ten that a wide page takes, so they keep their full size; the
    // 0 after it has to leave that scale unchanged.
    EXPECT_EQ(wide.set_harp_rescale(4), 1.0);
    EXPECT_EQ(wide.set_harp_rescale(0), 1.0);
    PngSongRenderer narrow(m_assets, "en_US", 0.5, std::nullopt, "light", sink());
    // Three harps at most on a 750-pixel page; more are wrapped, not shrunk further.
    const double expected = std::min(1.0, (750 - 13) / (3 * 1.13) / harp_width);
    // Each of three harps gets 737 / 3.39, about 217.4 pixels, and the scale is that room over the
    // harp's width, capped at 1. Asking for 30 harps gives the same scale, because the count is
    // limited to the three that fit this page.
    EXPECT_DOUBLE_EQ(narrow.set_harp_rescale(3), expected);
    EXPECT_DOUBLE_EQ(narrow.set_harp_rescale(30), expected);
}

TEST_F(PngSongRendererTest, WrapTextFitsEveryLineToTheWidthAsDrawn) {
    const model::theme::PngSettings& settings = m_assets.png_settings();
    const Font font = scaled_font(settings, settings.font_size);
    // Each width is given as a text that just fits, measured in the same font, so the cases hold
    // whatever the font's pixel sizes are. A max_lines of 0 sets no limit. In the last case "one
    // two" would fill the line by itself, so "two" has to go to make room for the ellipsis.
    const struct {
        std::string_view name;
        std::string_view text;
        std::string_view fits;  // the width is this text's, as drawn
        int less = 0;           // pixels taken off that width
        std::size_t max_lines = 0;
        std::string wrapped;
    } cases[] = {
        {"words at blanks", "one two three four", "one two three", 0, 0, "one two three\nfour"},
        {"exactly fitting", "one two", "one two", 0, 0, "one two"},
        {"a pixel short", "one two", "one two", 1, 0, "one\ntwo"},
        {"after a hyphen", "well-known tune", "well-kno", 0, 0, "well-\nknown\ntune"},
        {"one long word", "abcdefghijkl", "abcdef", 0, 0, "abcdef\nghijkl"},
        {"CJK without blanks", "日本語の歌詞です", "日本語の", 0, 0, "日本語の\n歌詞です"},
        {"right to left", "שלום עולם שלום", "שלום עולם", 0, 0, "שלום עולם\nשלום"},
        {"graphemes kept whole", "e\u0301e\u0301e\u0301e\u0301", "e\u0301e\u0301", 0, 0,
         "e\u0301e\u0301\ne\u0301e\u0301"},
        {"line feeds kept", "one\ntwo", "one two three", 0, 0, "one\ntwo"},
        {"cut at the most lines", "one two three four", "one two", 0, 1, "one…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With less at 1 the width is one pixel under that of "one two", which must be enough to
        // move "two" to the next line.
        const int width = font.measure(c.fits).width - c.less;
        const auto [wrapped, lines] = wrap_text(font, c.text, width, c.max_lines);
        EXPECT_EQ(wrapped, c.wrapped);
        // The second result is the number of lines, which is one more than the line feeds in the
        // text.
        EXPECT_EQ(lines, static_cast<int>(std::ranges::count(wrapped, '\n') + 1));
        EXPECT_LE(font.measure(wrapped).width, width);
    }
    // A grapheme wider than the line stands alone on its line.
    EXPECT_EQ(wrap_text(font, "WWW", 1).first, "W\nW\nW");
    // An empty text still takes up one line, not zero.
    EXPECT_EQ(wrap_text(font, "", 100), (std::pair<std::string, int>{"", 1}));
}

TEST_F(PngSongRendererTest, LongTextsStayWithinThePage) {
    // A lyric, a heading and a title of 2,400 characters: every picture is as wide as the page
    // at most, and the texts wrap instead of shrinking to nothing.
    std::string words;
    // Each turn adds six characters, so the loop stops at exactly 400 words and 2,400 characters.
    while (words.size() < 2400) {
        words += "lyric ";
    }
    // The first turn draws the long text as a plain lyric and the second as a heading. The ruler's
    // heading and the title are long in both.
    for (const bool heading : {false, true}) {
        SCOPED_TRACE(heading);
        std::vector<model::Line> lines = harp_lines(1);
        lines.push_back(
            testing::line_of(std::make_unique<model::Voice>(heading ? "## " + words : words)));
        auto rule = std::make_unique<model::Ruler>("--");
        rule->set_text("# " + words);
        lines.push_back(testing::line_of(std::move(rule)));
        model::Song song = song_of(std::move(lines), words);
        const PngSongRenderer renderer(m_assets, "en_US", 0.7070707070707071, std::nullopt, "light",
                                       sink());
        const auto pages = render(song, 0.7070707070707071);
        ASSERT_FALSE(pages.empty());
        for (const auto& buffer : pages) {
            const Picture page = decoded(buffer);
            // A sheet has a fixed width, so a text that widened the page instead of wrapping would
            // show here.
            EXPECT_EQ(page.width(), renderer.get_sheet_size().first);
        }
    }
}

TEST_F(PngSongRendererTest, TheHeaderHasALineOnlyForMetadataWithAValue) {
    const struct {
        const char* name;
        std::optional<std::string> artist;
        std::optional<std::string> transcript;
        std::optional<std::string> key;
    } cases[] = {
        {"none", std::nullopt, std::nullopt, std::nullopt},
        {"blank artist", "  ", std::nullopt, std::nullopt},
        {"artist", "Ann", std::nullopt, std::nullopt},
        {"all three", "Ann", "Bo", "G"},
    };
    const PngSongRenderer renderer(m_assets, "en_US", WIDE, std::nullopt, "light", sink());
    std::vector<int> bottoms;
    // The order of the cases matters, because the expectations below pick the results by position:
    // 0 none, 1 blank artist, 2 artist, 3 all three.
    for (const auto& c : cases) {
        model::Song song("en_US");
        song.set_meta(
            {.title = "Tune", .artist = c.artist, .transcript = c.transcript, .song_key = c.key});
        // A small scratch picture is enough, since only the y returned by write_header is used.
        // Page number 0 asks for the first page's header, the one with metadata.
        Picture page({100, 100}, support::raster::Channels::RGBA, {0, 0, 0, 0});
        bottoms.push_back(renderer.write_header(page, 0, song, 13, 13).second);
    }
    EXPECT_EQ(bottoms[1], bottoms[0]) << "a blank value has no line";
    EXPECT_GT(bottoms[2], bottoms[0]);
    // Two more lines of the same height as the first.
    const int line = bottoms[3] - bottoms[2];
    EXPECT_GT(line, 0);
    // The step from one metadata line to three is two equal lines, so it has to be an even number
    // of pixels; an odd one would mean lines of different heights.
    EXPECT_EQ(line % 2, 0);
}

TEST_F(PngSongRendererTest, ARuleWithATextRunsToTheEndOfTheLine) {
    // A rule with a short heading reaches as far right as the same rule without one.
    const auto page_with = [&](std::string_view heading) {
        auto rule = std::make_unique<model::Ruler>("--");
        rule->set_text(heading);
        std::vector<model::Line> lines;
        lines.push_back(line_of(std::move(rule)));
        // The line with one harp gives the song some music; the harp stands at the left, outside
        // the part of the page that is counted.
        for (auto& line : harp_lines(1)) {
            lines.push_back(std::move(line));
        }
        return decoded(
            render(song_of(std::move(lines), "Tune"), WIDE, std::nullopt, "light", 1).at(0));
    };
    // Counts the pixels that differ from the top left corner in the last quarter of the page,
    // without the outermost 20 columns. On a page 2667 wide that is x from 2000 to 2646.
    const auto inked_right = [](const Picture& page) {
        int inked = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = page.width() * 3 / 4; x < page.width() - 20; ++x) {
                inked += page.pixel(x, y) != page.pixel(0, 0) ? 1 : 0;
            }
        }
        return inked;
    };
    // The header's ink is in both counts, so the two can be compared directly. A rule that stopped
    // short after its heading would lower the second one.
    const int bare = inked_right(page_with(""));
    EXPECT_GT(bare, 100);
    EXPECT_GE(inked_right(page_with("Chorus")), bare);
}

TEST_F(PngSongRendererTest, AFirstHeadingRepeatingTheTitleIsNotDrawn) {
    // The page of a song that opens with its title as a heading is the page of the song
    // without that heading; another heading is drawn.
    const auto pages_of = [&](std::optional<std::string> first_line) {
        std::vector<model::Line> lines;
        if (first_line) {
            lines.push_back(line_of(testing::lyric(*first_line)));
        }
        for (auto& line : harp_lines(2)) {
            lines.push_back(std::move(line));
        }
        model::Song song = song_of(std::move(lines), "Tune");
        return render(song, WIDE, std::nullopt, "light", 1);
    };
    const auto plain = pages_of(std::nullopt);
    EXPECT_EQ(pages_of("## Tune"), plain);
    // The comparison with the title ignores case and does not need a blank after the "#". The
    // "Verse" heading after it shows that other headings do change the page.
    EXPECT_EQ(pages_of("#tune"), plain);
    EXPECT_NE(pages_of("## Verse"), plain);
}

TEST_F(PngSongRendererTest, HarpLinesAreNumberedOnlyInSongsOfMoreThanFiveLines) {
    // Below the separator under the header, the numbers are the only grey pixels right of
    // the lone harp of each line.
    for (const int lines : {5, 6}) {
        SCOPED_TRACE(lines);
        model::Song song = song_of(harp_lines(lines));
        const Picture page = decoded(render(song).at(0));
        const PngSongRenderer renderer(m_assets, "en_US", WIDE, std::nullopt, "light", sink());
        // The lone harp starts at the left margin of 13 and keeps its full size, so this is the
        // first column to its right.
        const int start = 13 + renderer.get_harp_size().first;
        int top = 0;
        // Goes down column 1000, which a short title does not reach, to the first pixel that is
        // not white. Counting from there keeps grey text in the header out of the result.
        while (top < page.height() && page.pixel(1000, top) == Rgba{255, 255, 255, 255}) {
            ++top;
        }
        ASSERT_LT(top, page.height());
        int grey = 0;
        for (int y = top; y < page.height(); ++y) {
            for (int x = start; x < start + 150; ++x) {
                grey += is_grey(page.pixel(x, y)) ? 1 : 0;
            }
        }
        EXPECT_EQ(grey > 0, lines > 5);
    }
}

TEST_F(PngSongRendererTest, LongSongsBreakIntoPagesUpToTheFileLimit) {
    model::Song song = song_of(harp_lines(12, 3));
    const RenderBuffers pages = render(song);
    // More than one page shows that the song breaks, and fewer than 15 that it stays under the
    // limit, so the missing warning checked below is meaningful.
    ASSERT_GT(pages.size(), 1U);
    ASSERT_LT(pages.size(), 15U);
    for (const auto& buffer : pages) {
        EXPECT_EQ(decoded(buffer).size(), (Size{2667, 1500}));
    }
    // Numbers start again on every page: the last element's number is below the song's count.
    const layout::Layout laid =
        PngSongRenderer(m_assets, "en_US", WIDE, std::nullopt, "light", sink()).lay_out(song);
    EXPECT_EQ(laid.pages.size(), pages.size());
    // Twelve lines of three harps make 36 instruments, numbered from 0. Numbers that ran on
    // through the pages would end at 35, so a last one below 30 means that the count started
    // again.
    EXPECT_LT(last_instrument(laid.pages.back()).index, 30);
    EXPECT_TRUE(m_messages.empty());

    model::Song endless = song_of(harp_lines(300));
    EXPECT_EQ(render(endless).size(), 15U);
    // The song before left the list empty, so the one message has to come from this cut. ASSERT
    // stops the test before an empty list is indexed.
    ASSERT_EQ(m_messages.size(), 1U);
    EXPECT_THAT(m_messages[0],
                ::testing::StartsWith("tavrimusic: warning: Tune: the PNG sheet was cut at the "
                                      "page limit (15): its pages hold "));
}

// The last page allowed ends between two lines: rows of 12 harps take two sub-lines, and the
// line numbers (drawn after a row's last harp) count the rows drawn whole. Its foot says how
// many lines are missing, in the words of the page, which are dark on the page's background.
TEST_F(PngSongRendererTest, ASongCutAtThePageLimitEndsBetweenLinesAndSaysSo) {
    model::Song song = song_of(harp_lines(60, 12));
    PngSongRenderer renderer(m_assets, "en_US", WIDE, std::nullopt, "light", sink());
    // Set before both write_buffers and lay_out, so the drawn page and the layout checked below
    // are cut at the same place.
    renderer.set_max_pages(1);
    const RenderBuffers pages = renderer.write_buffers(song).value();
    ASSERT_EQ(pages.size(), 1U);
    ASSERT_EQ(m_messages.size(), 1U);
    // The group captures the number of whole lines drawn. The final \n is matched on its own
    // because "." does not match a line feed.
    const std::regex warning(R"(.*its pages hold (\d+) of the song's 60 lines\..*\n)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(m_messages[0], match, warning)) << m_messages[0];
    const int drawn = std::stoi(match[1].str());
    EXPECT_GT(drawn, 0);
    // Every element of the rows counted was drawn on the page, numbered in reading order.
    const layout::Layout laid = renderer.lay_out(song);
    ASSERT_EQ(laid.pages.size(), 1U);
    // Rows and instrument numbers both start at 0: with 4 lines drawn, the last row is 3 and the
    // last instrument is 4 * 12 - 1 = 47.
    EXPECT_EQ(laid.pages.front().lines.back().row, static_cast<std::size_t>(drawn - 1));
    EXPECT_EQ(last_instrument(laid.pages.front()).index, drawn * 12 - 1);
    // The note: text in the font colour in the band at the foot of the page.
    const Picture page = decoded(pages.front());
    int dark = 0;
    // Reads the lowest 50 rows from the left margin on. All three channels have to be under 80, so
    // white and light grey pixels do not count.
    for (int y = 1450; y < 1500; ++y) {
        for (int x = 13; x < 1000; ++x) {
            const Rgba colour = page.pixel(x, y);
            dark += colour.red < 80 && colour.green < 80 && colour.blue < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100);
}

TEST_F(PngSongRendererTest, LongLinesWrapInsteadOfRunningOffThePage) {
    // Twelve harps at the 1/2 ratio, three to a sub-line: the last sub-line is drawn too.
    model::Song one_line = song_of(harp_lines(1, 12));
    model::Song three = song_of(harp_lines(1, 3));
    const Picture wrapped = decoded(render(one_line, 0.5).at(0));
    const Picture single = decoded(render(three, 0.5).at(0));
    int lowest_wrapped = 0;
    int lowest_single = 0;
    // Both pages are 750 by 1500, so one pair of loops reads them together. Every third column is
    // sampled, and as y grows the last assignment leaves the lowest inked row.
    for (int y = 0; y < wrapped.height(); ++y) {
        for (int x = 13; x < wrapped.width() - 13; x += 3) {
            if (wrapped.pixel(x, y) != Rgba{255, 255, 255, 255}) {
                lowest_wrapped = y;
            }
            if (single.pixel(x, y) != Rgba{255, 255, 255, 255}) {
                lowest_single = y;
            }
        }
    }
    const PngSongRenderer renderer(m_assets, "en_US", 0.5, std::nullopt, "light", sink());
    // Twelve harps at three to a sub-line make four sub-lines, three more than the other song. Its
    // ink therefore has to reach at least three harp heights further down, here taken at 0.9 of
    // the full size.
    EXPECT_GT(lowest_wrapped, lowest_single + 3 * renderer.get_harp_size(0.9).second);
}

TEST_F(PngSongRendererTest, OneAndTwoEncodingThreadsWriteTheSameBytes) {
    model::Song song = song_of(harp_lines(20, 4));
    const RenderBuffers one = render(song, WIDE, std::nullopt, "light", 1);
    const RenderBuffers two = render(song, WIDE, std::nullopt, "light", 2);
    // With a single page there would be no later page to draw while the first is encoded, so the
    // comparison needs at least two.
    ASSERT_GT(one.size(), 1U);
    EXPECT_EQ(one, two);
}

TEST_F(PngSongRendererTest, CjkLyricIsDrawnInItsBox) {
    const auto lyric_song = [](std::string_view text) {
        std::vector<model::Line> lines;
        lines.push_back(line_of(testing::lyric(text)));
        return song_of(std::move(lines));
    };
    // The second song differs only in its empty lyric, so the pixels that differ between the two
    // pages belong to the lyric and everything else cancels out.
    model::Song with_lyric = lyric_song("桜の花が咲いた");
    model::Song without = lyric_song("");
    const Picture drawn = decoded(render(with_lyric).at(0));
    const Picture blank = decoded(render(without).at(0));
    int changed = 0;
    int rightmost = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != blank.pixel(x, y)) {
                ++changed;
                rightmost = std::max(rightmost, x);
            }
        }
    }
    EXPECT_GT(changed, 200);
    // The seven characters have to end left of column 13 + 8 * 36 = 301, so a lyric that is drawn
    // too wide or in the wrong place fails here.
    EXPECT_LT(rightmost, 13 + 8 * 36);
}

TEST_F(PngSongRendererTest, GamepadPagesDrawEveryButtonTheyNeed) {
    const struct {
        model::GamepadLayout layout;
        bool drum;
    } cases[] = {{model::GamepadLayout::PS1, false},
                 {model::GamepadLayout::SW1, false},
                 {model::GamepadLayout::SW1_DRUM, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(model::get_nickname(c.layout)));
        std::vector<model::Line> lines;
        // The drum layout gets 2 rows of 4 notes and the others 3 rows of 5, so each position of
        // the grid is played once. A silent icon repeated three times ends each row and brings in
        // the pause and its count.
        for (int row = 0; row < (c.drum ? 2 : 3); ++row) {
            model::Line line;
            for (int column = 0; column < (c.drum ? 4 : 5); ++column) {
                if (c.drum) {
                    line.push_back(icon<model::Drum>({{{row, column}, column % 2}}));
                } else {
                    line.push_back(icon({{{row, column}, column % 2}}));
                }
            }
            line.push_back(icon({}, 3));
            lines.push_back(std::move(line));
        }
        model::Song song = song_of(std::move(lines));
        const Picture page = decoded(render(song, WIDE, c.layout).at(0));
        EXPECT_EQ(page.size(), (Size{2667, 1500}));
        // Missing pictures are reported as messages, so an empty list means that each button was
        // found. The text after << is evaluated only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        // Leaves an empty list for the next layout, so that a failure is reported only under the
        // layout that caused it.
        m_messages.clear();
    }
}

}  // namespace
}  // namespace tavri::render::png
