#include "render/page_layout.h"

#include <algorithm>

#include "model/instruments.h"

namespace tavri::render::layout {
namespace {

constexpr std::size_t MIN_LINES_NUMBERED = 6;
// The least space between a line's last instrument and its number, in gaps between instruments.
constexpr double NUMBER_PAD = 0.1;
// The space between a text and the line of icons it belongs to (a heading or a rule's text
// over the line it opens, a lyric under its icons), in heights of the text's lines, and at most
// half the gap around texts (which follows the icons' height): a text reads with its own line,
// set apart from the others by the usual gaps between lines.
constexpr double NEAR_TEXT = 0.5;

bool is_rule_type(const std::string& type) {
    return type == "ruler" || type == "layer";
}

bool is_heading(const model::LineElement& element) {
    const auto* voice = dynamic_cast<const model::Voice*>(&element);
    return voice != nullptr && voice->get_emphasis() && voice->get_emphasis()->starts_with('h');
}

// What a line is to the lines around it.
enum class Role {
    ICONS,      // a line of instruments
    HEADING,    // a heading: opens the line after it
    RULE_TEXT,  // a rule or layer mark with a text: opens the line after it
    RULE,       // a rule or layer mark without text
    LYRIC,      // any other text: goes with the icons before it
};

Role role_of(const model::Line& line) {
    const model::LineElement& line0 = *line.front();
    if (line0.get_is_tonal()) {
        return Role::ICONS;
    }
    if (is_rule_type(line0.get_type())) {
        return line0.get_is_textual() ? Role::RULE_TEXT : Role::RULE;
    }
    return is_heading(line0) ? Role::HEADING : Role::LYRIC;
}

bool opens_line(Role role) {
    return role == Role::HEADING || role == Role::RULE_TEXT;
}

// A song line laid out across, before it is set on a page: its sub-lines with boxes at y 0.
struct Shape {
    std::size_t row = 0;
    LineKind kind = LineKind::TONAL;
    std::string type;
    int number = 0;
    std::vector<SubLine> sub_lines;
    Role role = Role::ICONS;
    // The height of one line of its first text (texts only).
    double text_height = 0;
};

// What placing a line needs to know of the line above it on the page.
struct Above {
    Role role = Role::ICONS;
    // Where its last sub-line ends, the space below it left out.
    double end = 0;
    double text_height = 0;
};

Above above_of(const Shape& shape, const LaidLine& line) {
    const SubLine& last = line.sub_lines.back();
    return {.role = shape.role, .end = last.y + last.height, .text_height = shape.text_height};
}

class Layouter {
public:
    Layouter(const model::Song& song, const PageSettings& settings, const Measure& measure)
        : m_song(song), m_settings(settings), m_measure(measure) {}

    [[nodiscard]] Layout run(const std::function<std::string(std::size_t)>& note_text);

private:
    struct Position {
        std::size_t group = 0;
        std::size_t row = 0;       // within the group
        std::size_t sub_line = 0;  // within the row
        bool operator==(const Position&) const = default;
    };

    void shape_rows();
    void group_rows();
    [[nodiscard]] Shape shape_tonal(std::size_t row, const model::Line& line, int number) const;
    [[nodiscard]] Shape shape_text(std::size_t row, const model::Line& line) const;
    [[nodiscard]] Shape shape_rule(std::size_t row, const model::Line& line) const;
    // The sub-lines [from, to) of the shape set at y below the line `above` (none at the top of
    // a page).
    [[nodiscard]] LaidLine place(const Shape& shape, std::size_t from, std::size_t to, double y,
                                 const std::optional<Above>& above) const;
    // The lines from `from` up to `to` (which may stop inside a line, between two of its
    // sub-lines) set from y on.
    [[nodiscard]] std::vector<LaidLine> place_range(Position from, Position to, double y,
                                                    std::optional<Above> above) const;
    // Where the lines kept together at `at` may break: between the sub-lines of their line of
    // icons, and at their end; the first place after `at` first.
    [[nodiscard]] std::vector<Position> break_places(Position at) const;
    // One page from `start`; returns where the next page starts.
    Position lay_page(Page& page, Position start, double bottom, bool whole_lines_only) const;
    [[nodiscard]] std::size_t first_row(Position position) const;
    [[nodiscard]] bool at_end(Position position) const { return position.group >= m_groups.size(); }
    // The start of the line after the one at `position`, in its group or the next.
    [[nodiscard]] Position next_row(Position position) const {
        return position.row + 1 < m_groups[position.group].size()
                   ? Position{position.group, position.row + 1, 0}
                   : Position{position.group + 1, 0, 0};
    }

    const model::Song& m_song;
    const PageSettings& m_settings;
    const Measure& m_measure;
    std::vector<Shape> m_shapes;
    // Indices into m_shapes of the lines kept together.
    std::vector<std::vector<std::size_t>> m_groups;
};

void Layouter::shape_rows() {
    const bool numbered = is_numbered(m_song);
    int tonal = 0;
    for (std::size_t row = m_settings.first_row; row < m_song.get_num_lines(); ++row) {
        const model::Line& line = m_song.get_line(row);
        if (line.empty()) {
            continue;
        }
        const model::LineElement& line0 = *line.front();
        if (line0.get_is_tonal()) {
            ++tonal;
            m_shapes.push_back(shape_tonal(row, line, numbered ? tonal : 0));
        } else if (line0.get_is_textual()) {
            m_shapes.push_back(shape_text(row, line));
        } else {
            m_shapes.push_back(shape_rule(row, line));
        }
        m_shapes.back().role = role_of(line);
    }
}

void Layouter::group_rows() {
    bool bound_to_next = false;
    std::optional<LineKind> previous;
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        const model::Line& line = m_song.get_line(m_shapes[i].row);
        const bool lyric = is_lyric(line);
        // A lyric goes with the icons it follows, and the lyrics after them.
        const bool follows = lyric && previous && *previous != LineKind::RULE &&
                             !keeps_with_next(m_song.get_line(m_shapes[i - 1].row));
        if (m_groups.empty() || !(bound_to_next || follows)) {
            m_groups.emplace_back();
        }
        m_groups.back().push_back(i);
        // A lyric that follows nothing goes with what comes after it.
        bound_to_next = keeps_with_next(line) || (lyric && !follows);
        previous = m_shapes[i].kind;
    }
}

Shape Layouter::shape_tonal(std::size_t row, const model::Line& line, int number) const {
    Shape shape{row, LineKind::TONAL, line.front()->get_type(), number, {SubLine{}}};
    const double line_width = m_settings.line_width;
    const double gap = m_settings.instr_gap_h;
    const double number_width = number > 0 ? m_measure.number_width(number) : 0;
    double x = 0;
    int on_sub_line = 0;
    for (std::size_t column = 0; column < line.size(); ++column) {
        const model::LineElement& element = *line[column];
        const auto [width, height] = m_measure.instrument_size(element);
        const int repeat = element.get_repeat();
        const bool copies = repeat > 1 && m_measure.repeats_as_copies(element);
        const bool marked = repeat > 1 && !copies;
        const RepeatMark mark = marked ? m_measure.repeat_mark(element) : RepeatMark{};
        const double footprint = copies ? width * repeat : width + mark.advance;
        // The line's number stays on the line with its last instrument, inside the page: a
        // gap after it, or closer when that leaves it room.
        const bool last = column + 1 == line.size();
        const double need = footprint + (last && number > 0 ? NUMBER_PAD * gap + number_width : 0);
        const bool full = m_settings.max_per_line > 0 && on_sub_line >= m_settings.max_per_line;
        if (on_sub_line > 0 && (full || x + need > line_width)) {
            shape.sub_lines.emplace_back();
            x = 0;
            on_sub_line = 0;
        }
        SubLine& sub = shape.sub_lines.back();
        // Positions add up one thing after the other, as the sheets were always drawn, so
        // that they come out the same to the last digit.
        const int count = copies ? repeat : 1;
        for (int copy = 0; copy < count; ++copy) {
            sub.boxes.push_back({.kind = BoxKind::INSTRUMENT,
                                 .x = x,
                                 .width = width,
                                 .height = height,
                                 .row = row,
                                 .column = column,
                                 .number = copy,
                                 .lines = {}});
            x += width;
        }
        if (marked) {
            sub.boxes.push_back({.kind = BoxKind::REPEAT,
                                 .x = x + mark.offset,
                                 .width = mark.width,
                                 .row = row,
                                 .column = column,
                                 .number = repeat,
                                 .lines = {}});
            x += mark.advance;
        }
        sub.height = std::max(sub.height, height);
        x += gap;
        ++on_sub_line;
    }
    if (number > 0) {
        if (x + number_width > line_width) {
            x -= (1 - NUMBER_PAD) * gap;
        }
        shape.sub_lines.back().boxes.push_back({.kind = BoxKind::NUMBER,
                                                .x = x,
                                                .width = number_width,
                                                .row = row,
                                                .column = line.size(),
                                                .number = number,
                                                .lines = {}});
    }
    // Marks and numbers stand as high as the sub-line's instruments.
    for (SubLine& sub : shape.sub_lines) {
        for (Box& box : sub.boxes) {
            if (box.kind != BoxKind::INSTRUMENT) {
                box.height = sub.height;
            }
        }
    }
    return shape;
}

Shape Layouter::shape_text(std::size_t row, const model::Line& line) const {
    Shape shape{row, LineKind::TEXT, line.front()->get_type(), 0, {SubLine{}}};
    const double line_width = m_settings.line_width;
    double x = 0;
    for (std::size_t column = 0; column < line.size(); ++column) {
        const model::LineElement& element = *line[column];
        TextBlock block = m_measure.text(element, std::max(1.0, line_width - x));
        // A text that the rest of the sub-line would break starts a sub-line of its own.
        if (x > 0 && (block.lines.size() > 1 || block.width > line_width - x)) {
            shape.sub_lines.emplace_back();
            x = 0;
            block = m_measure.text(element, line_width);
        }
        SubLine& sub = shape.sub_lines.back();
        sub.boxes.push_back({.kind = BoxKind::TEXT,
                             .x = x,
                             .width = std::min(block.width, line_width - x),
                             .height = block.height,
                             .row = row,
                             .column = column,
                             .lines = std::move(block.lines)});
        sub.height = std::max(sub.height, block.height);
        x += block.width + m_settings.instr_gap_h;
    }
    // A rule's text stands below the rule, which takes the room of one line of text.
    const Box& first = shape.sub_lines.front().boxes.front();
    const std::size_t lines =
        std::max<std::size_t>(1, first.lines.size()) + (line.front()->get_is_decorative() ? 1 : 0);
    shape.text_height = first.height / static_cast<double>(lines);
    return shape;
}

Shape Layouter::shape_rule(std::size_t row, const model::Line& line) const {
    const model::LineElement& element = *line.front();
    const double height = m_measure.rule_height(element);
    Shape shape{row, LineKind::RULE, element.get_type(), 0, {SubLine{}}};
    shape.sub_lines.back().height = height;
    shape.sub_lines.back().boxes.push_back({.kind = BoxKind::RULE,
                                            .width = m_settings.line_width,
                                            .height = height,
                                            .row = row,
                                            .column = 0,
                                            .lines = {}});
    return shape;
}

LaidLine Layouter::place(const Shape& shape, std::size_t from, std::size_t to, double y,
                         const std::optional<Above>& above) const {
    LaidLine laid{shape.row, shape.kind, shape.type, std::nullopt, from, {}, y, y, 0};
    const double text_half = m_settings.text_gap / 2;
    const double instr_gap = m_settings.instr_gap_v;
    // A thin rule sets a line of keys, or the heading that opens it, apart from the line of
    // keys or words above.
    const auto separate = [&] {
        y += text_half;
        laid.separator = Box{.kind = BoxKind::SEPARATOR,
                             .x = 0,
                             .y = y,
                             .width = m_settings.line_width,
                             .height = m_settings.separator_height,
                             .row = shape.row,
                             .lines = {}};
        y += text_half;
    };
    // Never as far as the gap around texts, which sets a text apart on its other side.
    const auto near_text = [&](double text_height) {
        return std::min(NEAR_TEXT * text_height, text_half);
    };
    const bool set_apart = above && above->role != Role::RULE && !opens_line(above->role);
    for (std::size_t k = from; k < to; ++k) {
        SubLine sub = shape.sub_lines[k];
        if (shape.kind == LineKind::TONAL) {
            if (k == from && above && opens_line(above->role)) {
                // Close under the heading or rule text that opens it.
                y = above->end + near_text(above->text_height);
            } else if (k == from && above) {
                if (set_apart) {
                    separate();
                }
                y += m_settings.line_gap;
            } else if (k > from) {
                y += instr_gap / 2;
            }
            sub.y = y;
            y += sub.height + instr_gap / 2;
        } else {
            if (k == from && above && shape.role == Role::LYRIC && above->role == Role::ICONS) {
                // Close under its icons.
                y = above->end + near_text(shape.text_height);
            } else if (k == from) {
                if (shape.role == Role::HEADING && set_apart) {
                    separate();
                }
                y += text_half;
            }
            sub.y = y;
            y += sub.height + text_half;
        }
        for (Box& box : sub.boxes) {
            box.y = sub.y;
        }
        laid.sub_lines.push_back(std::move(sub));
    }
    if (to == shape.sub_lines.size()) {
        laid.number = shape.number;
    }
    laid.bottom = y;
    return laid;
}

std::vector<LaidLine> Layouter::place_range(Position from, Position to, double y,
                                            std::optional<Above> above) const {
    std::vector<LaidLine> lines;
    for (Position at = from; at != to && !at_end(at);) {
        const Shape& shape = m_shapes[m_groups[at.group][at.row]];
        const bool stops_inside = to.group == at.group && to.row == at.row;
        const std::size_t end = stops_inside ? to.sub_line : shape.sub_lines.size();
        LaidLine line = place(shape, at.sub_line, end, y, above);
        y = line.bottom;
        above = above_of(shape, line);
        lines.push_back(std::move(line));
        at = stops_inside ? to : next_row(at);
    }
    return lines;
}

std::vector<Layouter::Position> Layouter::break_places(Position at) const {
    const std::vector<std::size_t>& group = m_groups[at.group];
    std::vector<Position> places;
    for (std::size_t row = at.row; row < group.size(); ++row) {
        const Shape& shape = m_shapes[group[row]];
        if (shape.kind != LineKind::TONAL) {
            continue;
        }
        for (std::size_t k = row == at.row ? at.sub_line + 1 : 1; k < shape.sub_lines.size(); ++k) {
            places.push_back({at.group, row, k});
        }
    }
    places.push_back({at.group + 1, 0, 0});
    return places;
}

std::size_t Layouter::first_row(Position position) const {
    if (at_end(position)) {
        return m_song.get_num_lines();
    }
    return m_shapes[m_groups[position.group][position.row]].row;
}

Layouter::Position Layouter::lay_page(Page& page, Position at, double bottom,
                                      bool whole_lines_only) const {
    double y = 0;
    std::optional<Above> above;
    const double room = bottom - page.song_top;
    const auto commit = [&](const Shape& shape, LaidLine line) {
        y = line.bottom;
        above = above_of(shape, line);
        page.lines.push_back(std::move(line));
    };
    const auto commit_all = [&](Position from, std::vector<LaidLine> lines) {
        for (LaidLine& line : lines) {
            commit(m_shapes[m_groups[from.group][from.row]], std::move(line));
            from = next_row(from);
        }
    };
    const auto fits = [&](const LaidLine& line) { return line.bottom <= room; };
    const auto all_fit = [&](const std::vector<LaidLine>& lines) {
        return !lines.empty() && fits(lines.back());
    };
    while (!at_end(at)) {
        const Position end{at.group + 1, 0, 0};
        if (at.row == 0 && at.sub_line == 0) {
            // The lines kept together, when they fit.
            std::vector<LaidLine> trial = place_range(at, end, y, above);
            if (all_fit(trial)) {
                commit_all(at, std::move(trial));
                at = end;
                continue;
            }
            // Lines kept together that a page holds start a page; others start here.
            if (!page.lines.empty() &&
                place_range(at, end, 0, std::nullopt).back().bottom <= room) {
                return at;
            }
        }
        if (!page.lines.empty() && whole_lines_only) {
            return at;
        }
        // Lines kept together that no page holds break between the sub-lines of their line of
        // icons, as late as the page allows: what opens the line stays with its first
        // sub-line, a lyric with its last.
        std::optional<Position> last_fit;
        for (const Position place : break_places(at)) {
            if (!all_fit(place_range(at, place, y, above))) {
                break;
            }
            last_fit = place;
        }
        if (last_fit) {
            commit_all(at, place_range(at, *last_fit, y, above));
            if (*last_fit == end) {
                at = end;
                continue;
            }
            return *last_fit;
        }
        if (!page.lines.empty()) {
            return at;
        }
        // Not even that fits an empty page: line by line, as many sub-lines as it holds.
        const Shape& shape = m_shapes[m_groups[at.group][at.row]];
        const std::size_t count = shape.sub_lines.size();
        LaidLine line = place(shape, at.sub_line, count, y, above);
        if (fits(line)) {
            commit(shape, std::move(line));
            at = next_row(at);
            continue;
        }
        std::size_t stop = at.sub_line;
        while (stop < count && fits(place(shape, at.sub_line, stop + 1, y, above))) {
            ++stop;
        }
        if (stop == at.sub_line) {
            if (!page.lines.empty()) {
                return at;
            }
            stop = at.sub_line + 1;
        }
        commit(shape, place(shape, at.sub_line, stop, y, above));
        at.sub_line = stop;
        if (stop == count) {
            at = next_row(at);
        }
        return at;
    }
    return at;
}

Layout Layouter::run(const std::function<std::string(std::size_t)>& note_text) {
    shape_rows();
    group_rows();
    Layout layout;
    layout.settings = m_settings;
    Position at;
    const std::size_t max_pages = m_settings.max_pages;
    while (!at_end(at) || layout.pages.empty()) {
        Page page;
        page.song_top = m_measure.header_height(layout.pages.size());
        Position next = lay_page(page, at, m_settings.bottom, false);
        const bool last_allowed = max_pages > 0 && layout.pages.size() + 1 == max_pages;
        if (last_allowed && !at_end(next)) {
            // The note's room comes off the foot of the page: the page ends between two lines.
            const std::size_t missing_at_most = m_song.get_num_lines() - first_row(at);
            const TextBlock room =
                m_measure.note(note_text(missing_at_most), m_settings.line_width);
            const double note_top = m_settings.bottom - room.height;
            page = Page{page.song_top, {}, std::nullopt};
            next = lay_page(page, at, note_top, true);
            // Lines kept together that the page split count as not drawn, unless the page holds
            // nothing else.
            const Position group{next.group, 0, 0};
            if (next != group && page.lines.front().row < first_row(group)) {
                while (page.lines.back().row >= first_row(group)) {
                    page.lines.pop_back();
                }
                next = group;
            }
            layout.cut = true;
            layout.lines_drawn = first_row(next);
            const TextBlock note = m_measure.note(
                note_text(m_song.get_num_lines() - layout.lines_drawn), m_settings.line_width);
            page.note = Box{.kind = BoxKind::NOTE,
                            .x = 0,
                            .y = note_top - page.song_top,
                            .width = note.width,
                            .height = note.height,
                            .lines = note.lines};
            layout.pages.push_back(std::move(page));
            break;
        }
        // A page that holds nothing would come again and again: a song must always end.
        if (next == at && !layout.pages.empty()) {
            layout.cut = true;
            layout.lines_drawn = first_row(at);
            break;
        }
        layout.pages.push_back(std::move(page));
        at = next;
    }
    if (!layout.cut) {
        layout.lines_drawn = m_song.get_num_lines();
    }
    // Each page numbers its elements from 0, in the order they are drawn.
    for (Page& page : layout.pages) {
        int index = 0;
        for (LaidLine& line : page.lines) {
            for (SubLine& sub : line.sub_lines) {
                std::optional<std::size_t> column;
                for (Box& box : sub.boxes) {
                    if (box.kind != BoxKind::INSTRUMENT && box.kind != BoxKind::TEXT &&
                        box.kind != BoxKind::RULE) {
                        continue;
                    }
                    if (column != box.column) {
                        column = box.column;
                        box.index = index++;
                    } else {
                        box.index = index - 1;
                    }
                }
            }
        }
    }
    return layout;
}

}  // namespace

bool is_numbered(const model::Song& song) {
    return song.get_num_lines() >= MIN_LINES_NUMBERED;
}

bool is_lyric(const model::Line& line) {
    return !line.empty() && line.front()->get_type() == "voice" && !is_heading(*line.front());
}

bool keeps_with_next(const model::Line& line) {
    if (line.empty()) {
        return false;
    }
    const model::LineElement& line0 = *line.front();
    return is_heading(line0) || is_rule_type(line0.get_type());
}

Layout lay_out(const model::Song& song, const PageSettings& settings, const Measure& measure,
               const std::function<std::string(std::size_t)>& note_text) {
    return Layouter(song, settings, measure).run(note_text);
}

}  // namespace tavri::render::layout
