/*
 * Checks the page at three levels: single elements through the instrument renderer, the
 * transcript, and the whole page. Helpers build each input and fix the locale, so labels do not
 * depend on the machine. Transcript and element markup is often compared exactly, since it holds
 * neither the creation time nor style sheets; whole pages are searched for parts instead. Tables
 * of cases name each case in the failure trace. The expected strings fix element names, classes
 * and ids, so a change to the markup has to be made here too.
 */
#include "render/html/html_song_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/theme_assets.h"
#include "notation/factory.h"
#include "render/html/html_instrument_renderer.h"
#include "render/testing/song_fixtures.h"
#include "render/testing/theme.h"
#include "support/clock.h"

namespace tavri::render::html {
namespace {

using model::GamepadLayout;
using render::testing::a1_b2c3;
using render::testing::broken;
using render::testing::frame_numbers_in;
using render::testing::icon;
using render::testing::line_of;
using render::testing::lyric;
using render::testing::one_to;
using render::testing::rule;
using render::testing::run_of;
using render::testing::stepping_keys;
using render::testing::trill_keys;
using ::testing::HasSubstr;
using ::testing::Not;

// Renders with the default theme. The assets are a named local because the renderer keeps a
// pointer into them until write_buffers has returned.
std::string page_of(const model::Song& song, std::optional<GamepadLayout> gamepad = std::nullopt,
                    model::CSSMode css_mode = model::CSSMode::EMBED) {
    const model::theme::ThemeAssets assets = render::testing::shipped_assets();
    const auto buffers = HtmlSongRenderer(assets, "en_US", gamepad).write_buffers(song, css_mode);
    EXPECT_TRUE(buffers && buffers->size() == 1);
    return std::get<TextBuffer>(buffers->front()).text;
}

// The page from the transcript on, which holds no theme or time.
std::string transcript_of(const model::Song& song, std::optional<GamepadLayout> gamepad = {}) {
    const std::string page = page_of(song, gamepad);
    // If the division is missing, find gives npos and substr throws std::out_of_range, so the test
    // fails instead of comparing the wrong text.
    return page.substr(page.find("\n<div id=\"transcript\">"));
}

// The index is fixed at 0, which is why the instruments expected from this helper carry the id
// instr-0.
std::string render_one(const model::LineElement& element,
                       std::optional<GamepadLayout> gamepad = std::nullopt) {
    return HtmlInstrumentRenderer("en_US", gamepad).render(element, 0);
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    // Moves on by one character, so overlapping matches count as well: "aa" is found twice in
    // "aaa".
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

std::string repeat(int times, std::string_view text) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// An unpressed harp: three rows of five keys, each written in nine characters. The fixed width
// lets a test cut off whole keys by position.
const std::string EMPTY_HARP_KEYS =
    "<d1></d1><d1></d1><d1></d1><d1></d1><d1></d1><d2></d2><d2></d2><d2></d2><d2></d2><d2></d2>"
    "<d3></d3><d3></d3><d3></d3><d3></d3><d3></d3>";

// Covers the separator in each situation: before the first line, left out after a rule, and
// present again after a lyric, which is not a decoration.
TEST(HtmlSongRendererTest, TranscriptSeparatesTonalLinesExceptAfterRules) {
    model::Song song("en_US");
    song.add_line(line_of(icon({{{0, 1}}})));
    song.add_line(line_of(rule()));
    song.add_line(line_of(icon({{{0, 1}}})));
    song.add_line(line_of(lyric("la")));
    song.add_line(line_of(icon({{{0, 1}}})));
    // Pressing row 0, column 1 changes the second key. Cutting 18 characters drops the first two
    // keys, and the unpressed first key and the marked second one replace them, so 15 keys remain.
    const std::string keys = "<d1></d1><dmn class=\"r1\"></dmn>" + EMPTY_HARP_KEYS.substr(18);
    const std::string harp = "\n<div class=\"instr harp\" id=\"instr-{}\">" + keys + "</div>";
    // The pattern is put together at run time, so fmt needs it wrapped in runtime() to skip its
    // compile-time check. The ids used below are 0, 2 and 4, because the rule and the lyric take 1
    // and 3.
    const auto harp_at = [&](int index) { return fmt::format(fmt::runtime(harp), index); };
    EXPECT_EQ(transcript_of(song),
              "\n<div id=\"transcript\">"
              "\n<hr class=\"sep\" />\n<div class=\"line\" id=\"line-0\">" +
                  harp_at(0) +
                  "\n</div>"
                  "\n<div class=\"line\" id=\"line-1\">\n<hr class=\"dashed\" />\n</div>"
                  "\n<div class=\"line\" id=\"line-2\">" +
                  harp_at(2) +
                  "\n</div>"
                  "\n<div class=\"line\" id=\"line-3\">\n<div class=\"lyrics\">la</div>\n</div>"
                  "\n<hr class=\"sep\" />\n<div class=\"line\" id=\"line-4\">" +
                  harp_at(4) +
                  "\n</div>"
                  "\n</div>\n</body>\n</html>");
}

// The threshold is on all lines of the song, lyrics included, while the printed numbers count only
// lines of notes. With six lines, one lyric and five lines of notes give the numbers 1 to 5; with
// five lines there are none.
TEST(HtmlSongRendererTest, SongsOfSixLinesNumberTheirTonalLines) {
    for (const std::size_t lines : {5U, 6U}) {
        SCOPED_TRACE(lines);
        model::Song song("en_US");
        song.add_line(line_of(lyric("words")));
        for (std::size_t i = 1; i < lines; ++i) {
            song.add_line(a1_b2c3());
        }
        const std::string page = transcript_of(song);
        EXPECT_EQ(count(page, "class=\"num\""), lines == 6 ? 5U : 0U);
        if (lines == 6) {
            // The number closes its line's division, and the separator of the next line comes
            // after it. The division that follows is line-2 although the number is 1, since the
            // lyric is row 0.
            EXPECT_THAT(page, HasSubstr("<div class=\"num\">1</div>\n</div>\n<hr class=\"sep\" />"
                                        "\n<div class=\"line\" id=\"line-2\">"));
            EXPECT_THAT(page, HasSubstr("<div class=\"num\">5</div>"));
        }
    }
}

TEST(HtmlSongRendererTest, SilentTouchHarpShowsThePauseAmongPlaceholders) {
    std::string keys;
    for (int i = 0; i < 15; ++i) {
        // Key 7 is the middle of the 15, on the second row and in the third column. The other 14
        // are placeholders, not unpressed keys.
        keys += i == 7 ? "<silence></silence>" : "<crc class=\"n\"></crc>";
    }
    EXPECT_EQ(render_one(*icon({})),
              "<div class=\"instr harp silent\" id=\"instr-0\">" + keys + "</div>");
}

TEST(HtmlSongRendererTest, KeysOfTheTouchGrid) {
    // The class of a pressed key depends on its frame. In frame 0 it is r and the row counted from
    // 1, so row 2 gives r3; in later frames it is q and the frame number, one class per press. The
    // drum has two rows of four, so row 1, column 3 is its last key, after seven unpressed ones.
    // Its repeat mark stands outside the instrument's division.
    const struct {
        const char* name;
        std::unique_ptr<model::LineElement> element;
        std::string expected;
    } cases[] = {
        {"root in frame 0", icon({{{0, 0}, 0}}), "<crdm class=\"r1\"></crdm>"},
        {"root in frames 1 and 2", icon({{{0, 0}, 1}, {{0, 0}, 2}}),
         "<crdm class=\"q1 q2\"><svg class=\"qlabel\""},
        {"circle on row 3", icon({{{2, 2}, 0}}), "<crc class=\"r3\"></crc>"},
        {"drum", icon<model::Drum>({{{1, 3}, 0}}, 2),
         "<div class=\"instr drum\" id=\"instr-0\"><d1></d1><d1></d1><d1></d1><d1></d1><d2></d2>"
         "<d2></d2><d2></d2><crdm class=\"r2\"></crdm></div><div class=\"repeat\">x2</div>"},
        {"broken", broken(),
         "<crc class=\"n\"></crc><text x=\"45.4\" y=\"81\" class=\"broken\">?</text>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a part is compared, because most cases name one key and leave out the rest of the
        // grid.
        EXPECT_THAT(render_one(*c.element), HasSubstr(c.expected));
    }
}

TEST(HtmlSongRendererTest, ButtonsOfTheGamepadGrid) {
    // The two digits after "grid" are the buttons per frame and the number of frames. The chord of
    // two is grid21. The padded run is grid22: frame 1 has two keys and frame 2 has one, so the
    // first slot reads ZL, L and the second reads ZR, blank. With a count of 3, the silent icon
    // appears as three divisions and no mark, the sounding one as a single division and x3.
    const struct {
        const char* name;
        GamepadLayout gamepad;
        std::unique_ptr<model::LineElement> element;
        std::string expected;
    } cases[] = {
        {"chord of two", GamepadLayout::PS1, icon({{{0, 0}}, {{1, 4}}}),
         "<div class=\"instr gp grid21\" id=\"instr-0\" style=\"--tv-frames:1\"><psLD "
         "class=\"ps\"></psLD>"
         "<psX class=\"ps\"></psX></div>"},
        // Frames in the order played, whatever order they were set in, slot by slot across
        // them, short frames padded.
        {"run padded with blanks", GamepadLayout::SW1,
         icon({{{2, 0}, 2}, {{0, 1}, 1}, {{0, 0}, 1}}),
         "<div class=\"instr gp grid22\" id=\"instr-0\" style=\"--tv-frames:2\">"
         "<swZL class=\"sw\"></swZL><swL class=\"sw\"></swL><swZR class=\"sw\"></swZR>"
         "<gpblank></gpblank></div>"},
        {"silent repeated", GamepadLayout::PS1, icon({}, 3),
         repeat(3,
                "<div class=\"instr gp grid11 silent\" id=\"instr-0\" style=\"--tv-frames:1\">"
                "<gpsilence class=\"gppause\"></gpsilence></div>")},
        {"sounding repeated", GamepadLayout::PS1, icon({{{0, 0}}}, 3),
         "<div class=\"instr gp grid11\" id=\"instr-0\" style=\"--tv-frames:1\"><psLD "
         "class=\"ps\"></psLD></div>"
         "<div class=\"gp repeat\">x3</div>"},
        {"broken", GamepadLayout::PS1, broken(),
         "<div class=\"instr gp grid11 broken\" id=\"instr-0\" style=\"--tv-frames:1\">"
         "<text x=\"45.4\" y=\"81\" class=\"broken\">?</text></div>"},
        {"drum", GamepadLayout::SW1_DRUM, icon<model::Drum>({{{1, 3}}}),
         "<div class=\"instr gp grid11\" id=\"instr-0\" style=\"--tv-frames:1\"><swZR "
         "class=\"sw\"></swZR></div>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render_one(*c.element, c.gamepad), c.expected);
    }
}

// Runs of several lengths must show the numbers from 1 up to their length. A run of 16 has more
// presses than a harp has keys, so at least one key has to show two numbers.
TEST(HtmlSongRendererTest, EveryPressOfATouchRunShowsItsNumber) {
    for (const int length : {7, 10, 16}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(frame_numbers_in(render_one(*run_of(stepping_keys(length)))), one_to(length));
    }
    // A1-B1-A1-B1: both numbers of each key, in the key's own units, on a tag under the key:
    // "1·3" does not fit inside the mark.
    const std::string trill = render_one(*run_of(trill_keys()));
    EXPECT_THAT(trill, HasSubstr("<crdm class=\"q1 q3\"><svg class=\"qlabel\" "
                                 "viewBox=\"0 0 100 100\"><rect class=\"qtag\" "));
    // Each character has its own position, 11.12 apart and centred on 50, the middle of the 100
    // units wide drawing: 50 - 11.12 = 38.88 and 50 + 11.12 = 61.12.
    EXPECT_THAT(trill, HasSubstr("<tspan x=\"38.88\">1</tspan><tspan x=\"50.00\">·</tspan>"
                                 "<tspan x=\"61.12\">3</tspan></text></svg></crdm>"));
    EXPECT_THAT(trill, HasSubstr("<crc class=\"q2 q4\"><svg class=\"qlabel\""));
    EXPECT_THAT(trill, HasSubstr(">4</tspan></text></svg></crc>"));
    // A chord has no numbers.
    EXPECT_THAT(render_one(*icon({{{0, 0}}})), HasSubstr("<crdm class=\"r1\"></crdm>"));
}

// Buttons in the order they are played, one column each, however long the run: a run of 17 is
// not a column that reads as a chord, and a key played twice shows twice.
TEST(HtmlSongRendererTest, GamepadRunsKeepTheirOrder) {
    // The expected names come from the same kind of parser the renderer uses, so this test is
    // about order and count, not about which button belongs to which key.
    const auto names = notation::make_note_parser(GamepadLayout::SW1, {.locale = "en_US"});
    for (const auto& keys : {trill_keys(), stepping_keys(7), stepping_keys(10), stepping_keys(16),
                             stepping_keys(17)}) {
        SCOPED_TRACE(keys.size());
        std::string buttons;
        for (const model::Coord coord : keys) {
            buttons +=
                fmt::format("<sw{0} class=\"sw\"></sw{0}>", names->get_note_from_coord(coord));
        }
        // One button per frame, so the class is grid1 followed by the length: the trill of four
        // gives grid14 and the run of 17 gives grid117. The style property holds the number of
        // frames on its own.
        EXPECT_EQ(render_one(*run_of(keys), GamepadLayout::SW1),
                  fmt::format("<div class=\"instr gp grid1{0}\" id=\"instr-0\" "
                              "style=\"--tv-frames:{0}\">{1}</div>",
                              keys.size(), buttons));
    }
}

TEST(HtmlSongRendererTest, HeadCarriesTitleMetadataAndStyle) {
    // A quarter of a second is exact in binary, so the stamp ends in .250000 without rounding. The
    // clock is declared before its override and so outlives it, and the override stays in force
    // for all the pages rendered below.
    const support::FakeClock clock(1700000000.25);
    const support::ClockOverride override(clock);
    model::Song song("en_US");
    song.set_meta_value("title", "Night");
    song.set_meta_value("artist", "Me");
    const std::string page = page_of(song);
    EXPECT_THAT(page, ::testing::StartsWith(
                          "<!DOCTYPE html>\n<html xmlns:svg=\"http://www.w3.org/2000/svg\" "
                          "lang=\"en_US\">\n<head>\n<meta charset=\"utf-8\"/>\n<meta "
                          "name=\"date.created\" content=\"2023-11-14 22:13:20.250000\"/>\n"
                          "<title>Night</title>\n<script type=\"text/javascript\" "
                          "src=\"/js/navigationTableScript.js\"></script>"));
    EXPECT_THAT(page, HasSubstr("<h1>Night</h1>\n<p class=\"header\"><b>"));
    EXPECT_THAT(page, HasSubstr("</b>Me</p>"));
    const model::theme::ThemeAssets assets = render::testing::shipped_assets();
    // The page is rendered without naming a theme or gamepad, so this also fixes the defaults: the
    // theme is "light" and the platform "mobile".
    const model::theme::ThemeFiles& files = assets.files("light", "mobile", support::print);
    EXPECT_THAT(page, HasSubstr(std::string(files.css("html_base"))));
    // The closing tag right after the sheet shows that the platform's rules come last in the style
    // element.
    EXPECT_THAT(page, HasSubstr(std::string(files.css("html_mobile")) + "\n</style>"));
    EXPECT_THAT(page_of(song, std::nullopt, model::CSSMode::IMPORT),
                HasSubstr("\n<style type=\"text/css\">@import url(../css/main.css);</style>"));
    EXPECT_THAT(page_of(song, std::nullopt, model::CSSMode::XML),
                HasSubstr("\n<link href=\"../css/main.css\" rel=\"stylesheet\" />"));
}

TEST(HtmlSongRendererTest, HeaderParagraphsOnlyForMetadataWithAValue) {
    // An absent value and one of only spaces must behave alike: neither may leave a label without
    // text.
    const struct {
        const char* name;
        std::optional<std::string> artist;
        std::optional<std::string> transcript;
        std::string paragraphs;
    } cases[] = {
        {"none", std::nullopt, std::nullopt, ""},
        {"blank", " ", std::nullopt, ""},
        {"artist", "Me", std::nullopt, "\n<p class=\"header\"><b>Original artist: </b>Me</p>"},
        {"both", "Me", "You",
         "\n<p class=\"header\"><b>Original artist: </b>Me</p>"
         "\n<p class=\"header\"><b>Transcript: </b>You</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::Song song("en_US");
        song.set_meta_value("title", "Night");
        song.set_meta_value("artist", c.artist);
        song.set_meta_value("transcript", c.transcript);
        // The heading before and the video remark after pin both ends, so an unexpected extra
        // paragraph fails the case as well.
        EXPECT_THAT(page_of(song),
                    HasSubstr("<h1>Night</h1>" + c.paragraphs + "\n<!-- Embedded video"));
    }
}

// The heading is left out of the drawn transcript but must survive in the hidden song text, or
// reading the page back would lose a line. The second heading has another text and is drawn.
TEST(HtmlSongRendererTest, AFirstHeadingRepeatingTheTitleIsOnlyInTheSongText) {
    model::Song song("en_US");
    song.set_meta_value("title", "Night");
    song.add_line(line_of(lyric("## Night")));
    song.add_line(a1_b2c3());
    song.add_line(line_of(lyric("#  Chorus")));
    const std::string page = page_of(song);
    // The title element does not match, because its closing tag starts with "t"; only the page's
    // top heading counts.
    EXPECT_EQ(count(page, "Night</h"), 1U);            // the page's own title
    EXPECT_THAT(page, HasSubstr("Night\nA1 B2C3\n"));  // the song text read back keeps it
    const std::string transcript = transcript_of(song);
    // Row 0 is gone but the numbering of rows is not shifted, so the first division is line-1. The
    // skipped heading is not a previous line either, and the separator appears as at the start of
    // a song.
    EXPECT_THAT(transcript, ::testing::StartsWith("\n<div id=\"transcript\">\n<hr class=\"sep\" />"
                                                  "\n<div class=\"line\" id=\"line-1\">"));
    EXPECT_THAT(transcript, HasSubstr("<div class=\"lyrics\"><h1>Chorus</h1></div>"));
}

TEST(HtmlSongRendererTest, ARepeatedIconAndItsMarkAreOneItem) {
    for (const auto gamepad : {std::optional<GamepadLayout>{}, {GamepadLayout::PS1}}) {
        SCOPED_TRACE(gamepad.has_value());
        model::Song song("en_US");
        // One line with a single icon, a sounding one played twice and a silent one played three
        // times. Only the last two are wrapped, which gives the count of 2 with and without a
        // gamepad.
        song.add_line(line_of(icon({{{0, 0}}}), icon({{{1, 1}}}, 2), icon({}, 3)));
        const std::string transcript = transcript_of(song, gamepad);
        EXPECT_EQ(count(transcript, "<div class=\"repeated\">"), 2U);
        // The pattern allows no line break between the icon and its mark, so a match means that
        // both are inside one wrapper.
        EXPECT_THAT(transcript,
                    ::testing::ContainsRegex("<div class=\"repeated\"><div class=\"instr[^\n]*"
                                             "<div class=\"(gp )?repeat\">x2</div></div>\n"));
        // A lone icon follows the line break directly, whereas a wrapped one follows the opening
        // tag of its wrapper.
        EXPECT_THAT(transcript, HasSubstr("\n<div class=\"instr"));  // the lone icon
    }
}

TEST(HtmlSongRendererTest, CreationStampIsUtcWithMicrosecondsOnlyWhenThereAreSome) {
    EXPECT_EQ(format_created(0), "1970-01-01 00:00:00");
    // The last second of the first day plus one microsecond: the product with a million has to be
    // rounded, or the final digit could be lost. The next case falls on a leap day.
    EXPECT_EQ(format_created(86399.000001), "1970-01-01 23:59:59.000001");
    EXPECT_EQ(format_created(951782400.5), "2000-02-29 00:00:00.500000");
}

// With no lines the loop over the transcript never runs, yet both divisions must be there, opened
// and closed.
TEST(HtmlSongRendererTest, SongWithoutLinesKeepsTheHiddenDivision) {
    model::Song song("en_US");
    const std::string page = page_of(song);
    EXPECT_THAT(page, HasSubstr("\n<div id=\"ascii\" style=\"display:none;\" hidden>\n"));
    EXPECT_THAT(page,
                ::testing::EndsWith("\n</div>\n<div id=\"transcript\">\n</div>\n</body>\n</html>"));
}

TEST(HtmlSongRendererTest, SongTextsCannotAddMarkup) {
    model::Song song("en_US");
    song.set_meta_value("title", "<script>alert(1)</script>");
    song.set_meta_value("artist", "\"Tom\" & 'Jerry'");
    // Mixes a tag that is not allowed, a plain allowed one, and an allowed name with an attribute.
    // Only the plain one stays markup in the transcript.
    song.add_line(
        line_of(lyric("<img src=x onerror=alert(1)> <b>bold</b> <i onclick=\"x\">i</i>")));
    auto ruler = std::make_unique<model::Ruler>("__");
    ruler->set_text("<u>under</u>");
    song.add_line(line_of(std::move(ruler)));
    const std::string page = page_of(song);
    // The scripts the page writes itself carry a type attribute, so this bare form could only come
    // from the title.
    EXPECT_THAT(page, Not(HasSubstr("<script>alert")));
    EXPECT_THAT(page, Not(HasSubstr("<img")));
    EXPECT_THAT(page, Not(HasSubstr("<i onclick")));
    EXPECT_THAT(page, HasSubstr("<title>&lt;script&gt;alert(1)&lt;/script&gt;</title>"));
    EXPECT_THAT(page, HasSubstr("&quot;Tom&quot; &amp; &#39;Jerry&#39;</p>"));
    EXPECT_THAT(page, HasSubstr("<div class=\"lyrics\">&lt;img src=x onerror=alert(1)&gt; "
                                "<b>bold</b> &lt;i onclick=&quot;x&quot;&gt;i&lt;/i&gt;</div>"));
    EXPECT_THAT(page, HasSubstr("<hr class=\"solid\" /><p>&lt;u&gt;under&lt;/u&gt;</p>"));
    // In the hidden song text the lyric starts with "#" and even the allowed bold tag is escaped,
    // because that copy is text to be read back and not markup to be shown.
    EXPECT_THAT(page, HasSubstr("\n#&lt;img src=x onerror=alert(1)&gt; &lt;b&gt;bold&lt;/b&gt;"));
}

TEST(HtmlSongRendererTest, SongTextsLoseWhatXmlForbids) {
    model::Song song("en_US");
    // The literals are split because a hex escape takes in all hex digits that follow: the E of
    // "Evil" and the B further down would otherwise become part of the escape before them.
    song.set_meta_value("title",
                        "\x1b]0;pwned\x07"
                        "Evil\x1b[2J");
    song.set_meta_value("artist",
                        "A\x01\xff"
                        "B");
    song.add_line(line_of(lyric("<b>x\x0c</b>\x7f")));
    const std::string page = page_of(song);
    // Only the control characters themselves go; the printable rest of each sequence stays, such
    // as "]0;" and "[2J".
    EXPECT_THAT(page, HasSubstr("<title>]0;pwnedEvil[2J</title>"));
    EXPECT_THAT(page, HasSubstr("</b>AB</p>"));
    // The form feed is dropped but 0x7f stays, since XML 1.0 permits that character.
    EXPECT_THAT(page, HasSubstr("<div class=\"lyrics\"><b>x</b>\x7f</div>"));
    for (const char c : page) {
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would
        // fail the comparison with 0x20, hence the cast. Tab, line feed and carriage return are
        // the only control characters below 0x20 that XML 1.0 allows.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || c == '\t' || c == '\n' || c == '\r') << int{byte};
    }
}

}  // namespace
}  // namespace tavri::render::html
