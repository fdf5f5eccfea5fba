#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/line_element.h"
#include "model/song.h"

// Where everything of a paged sheet goes, worked out once for every paged format: the song's
// lines on pages, each line in sub-lines when it is longer than the page is wide, each
// sub-line a row of boxes (instruments, repeat marks, line numbers, texts, rules). The
// formats measure (their own units, pictures and fonts) and paint; the layout decides.
//
// The page breaking keeps together what is read together: a heading, a rule or a layer mark
// goes with the line after it, a lyric with the icons it follows. A line that fits on a page
// is never split, and lines go on a page while they fit. Lines kept together that no page holds
// are split between the sub-lines of their line of icons only: a heading stays with the first
// sub-line, a lyric with the last. The page limit ends the last page between two lines, above a
// note telling how many lines are not drawn.
//
// Texts stand near the line they belong to: a heading or a rule's text half a text line above
// the line it opens (at most half the gap around texts), a lyric as far below its icons; the
// usual gaps between lines set them apart from the others, and the thin rule above a line of
// keys goes above its heading.
namespace tavri::render::layout {

enum class BoxKind {
    INSTRUMENT,  // a harp or drum, or one copy of a counted-out pause
    REPEAT,      // the repeat mark after an instrument
    NUMBER,      // the line number after a line's last instrument
    TEXT,        // a lyric, a heading or a rule with its text
    RULE,        // a rule or layer mark without text
    SEPARATOR,   // the thin rule above a line of instruments
    NOTE,        // the note at the foot of a page that ends the sheet early
};

// A box: x from the left edge of the lines, y from the top of the song area (below the page
// header), in the format's units.
struct Box {
    BoxKind kind = BoxKind::INSTRUMENT;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::size_t row = 0;
    std::size_t column = 0;
    // The element's running number on its page (the first element of a page is 0).
    int index = 0;
    // The line number (NUMBER), the repeat count (REPEAT), the copy (INSTRUMENT, from 0).
    int number = 0;
    // The text as broken into lines (TEXT, NOTE); empty for a text that keeps one line.
    std::vector<std::string> lines;
};

struct SubLine {
    double y = 0;
    double height = 0;
    std::vector<Box> boxes;
};

enum class LineKind { TONAL, TEXT, RULE };

// One song line on a page, or the part of it that a page holds.
struct LaidLine {
    std::size_t row = 0;
    LineKind kind = LineKind::TONAL;
    // The type of the line's first element ("harp", "voice", "ruler"...).
    std::string type;
    std::optional<Box> separator;
    // The first sub-line's number within the song line (0 unless a page split the line).
    std::size_t first_sub_line = 0;
    std::vector<SubLine> sub_lines;
    // The line's extent, from the space above it to the space below it.
    double top = 0;
    double bottom = 0;
    // 0 when the line carries no number.
    int number = 0;
};

struct Page {
    // Where the song area starts, from the top of the page.
    double song_top = 0;
    std::vector<LaidLine> lines;
    // The page note (BoxKind::NOTE) when the sheet ends on this page before the song does.
    std::optional<Box> note;
};

// Sizes of the page and of the spaces between things, in the format's units.
struct PageSettings {
    double page_width = 0;
    double page_height = 0;
    // The lines run from `left` to `left + line_width`.
    double left = 0;
    double line_width = 0;
    // The lowest point a line may reach, from the top of the page.
    double bottom = 0;
    // Between instruments across, and between lines of instruments.
    double instr_gap_h = 0;
    double instr_gap_v = 0;
    // Between a line of instruments and the line above it, besides the separator's band.
    double line_gap = 0;
    // Around texts and rules.
    double text_gap = 0;
    // The band the separator above a line of instruments takes.
    double separator_height = 0;
    // Most instruments on one sub-line; 0 for as many as the width holds.
    int max_per_line = 0;
    // Most pages; 0 for no limit.
    std::size_t max_pages = 0;
    // The first song line drawn: the lines before it are shown otherwise (by the page header).
    std::size_t first_row = 0;
};

struct Layout {
    std::vector<Page> pages;
    // Whether the page limit left lines out; the lines drawn are then the first `lines_drawn`.
    bool cut = false;
    std::size_t lines_drawn = 0;
    // What the pages were laid out for.
    PageSettings settings;
};

// A text as a format sets it in a given width.
struct TextBlock {
    std::vector<std::string> lines;  // a single line may be left empty: the whole text
    double width = 0;
    double height = 0;
};

// A repeat mark: drawn `offset` after its instrument, `width` wide, and the line goes on
// `advance` after the instrument (the gap to the next instrument not included).
struct RepeatMark {
    double offset = 0;
    double width = 0;
    double advance = 0;
};

// What a format tells the layout: the sizes of its things.
class Measure {
public:
    virtual ~Measure() = default;
    // Where the song area of the page starts, below its header, from the top of the page.
    [[nodiscard]] virtual double header_height(std::size_t page) const = 0;
    // An instrument's size.
    [[nodiscard]] virtual std::pair<double, double> instrument_size(
        const model::LineElement& element) const = 0;
    [[nodiscard]] virtual RepeatMark repeat_mark(const model::LineElement& element) const = 0;
    // Whether an instrument played several times is drawn once per time (a counted-out
    // pause) rather than once with a repeat mark.
    [[nodiscard]] virtual bool repeats_as_copies(const model::LineElement& element) const = 0;
    // The room a line number takes after the line's last instrument, and how far it goes on.
    [[nodiscard]] virtual double number_width(int number) const = 0;
    // A lyric, heading or rule text set in at most `width`.
    [[nodiscard]] virtual TextBlock text(const model::LineElement& element, double width) const = 0;
    // The band a rule or layer mark without text takes.
    [[nodiscard]] virtual double rule_height(const model::LineElement& element) const = 0;
    // The page note, set in the width of the lines.
    [[nodiscard]] virtual TextBlock note(std::string_view text, double width) const = 0;
};

// Whether the song's lines of instruments carry numbers: a song of 6 lines or more. They are
// counted from 1 over the whole song, lines of instruments only, the same in every format.
[[nodiscard]] bool is_numbered(const model::Song& song);

// The song laid out on pages. `note_text` gives the page note for a count of lines not drawn.
[[nodiscard]] Layout lay_out(const model::Song& song, const PageSettings& settings,
                             const Measure& measure,
                             const std::function<std::string(std::size_t)>& note_text);

// Whether the line's first element binds it to the line after it (a heading, a rule, a
// layer mark) or to the line before it (a lyric after its icons).
[[nodiscard]] bool keeps_with_next(const model::Line& line);
[[nodiscard]] bool is_lyric(const model::Line& line);

}  // namespace tavri::render::layout
