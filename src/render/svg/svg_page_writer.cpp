#include "render/svg/svg_page_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "model/instruments.h"
#include "model/sheet_layout.h"
#include "render/svg/svg_markup.h"
#include "support/unicode.h"

namespace tavri::render::svg {
namespace {

using layout::Box;
using layout::BoxKind;

// Font sizes of the style sheets, in view box units: what the layout needs to tell how wide
// a text is. A letter is taken as 0.55 of its font size wide, 0.6 in bold.
constexpr double VOICE_FONT = 14;
constexpr double RULE_TEXT_FONT = 15;
constexpr double NUMBER_FONT = 11;
// From a touch pause's sign to its count, in gaps between instruments.
constexpr double PAUSE_COUNT_GAP = 0.25;
// Between the baselines of a text broken into lines, in font sizes.
constexpr double LINE_SPACING = 1.25;

// The font size of the element's text, in view box units.
double font_size(const model::LineElement& element) {
    if (const auto* voice = dynamic_cast<const model::Voice*>(&element)) {
        const std::string emphasis = voice->get_emphasis().value_or("");
        if (emphasis == "h1") {
            return 20;
        }
        if (emphasis == "h2") {
            return 17;
        }
        if (emphasis.starts_with('h')) {
            return 15;
        }
        return VOICE_FONT;
    }
    return RULE_TEXT_FONT;
}

double letter_width(const model::LineElement& element) {
    const auto* voice = dynamic_cast<const model::Voice*>(&element);
    const bool bold = voice == nullptr || voice->get_emphasis().value_or("i") != "i";
    return (bold ? 0.6 : 0.55) * font_size(element);
}

std::string text_of(const model::LineElement& element) {
    if (const auto* voice = dynamic_cast<const model::Voice*>(&element)) {
        return voice->get_lyric(true);
    }
    if (const auto* ruler = dynamic_cast<const model::Ruler*>(&element)) {
        return ruler->get_text();
    }
    return {};
}

// The length that sizes a text element across: a lyric without its tags, the code of a rule.
std::size_t text_length(const model::LineElement& element) {
    if (const auto* voice = dynamic_cast<const model::Voice*>(&element)) {
        return support::unicode::length(voice->text_form());
    }
    if (const auto* ruler = dynamic_cast<const model::Ruler*>(&element)) {
        return support::unicode::length(ruler->text_form());
    }
    return 0;
}

std::string emphasis_class(std::string_view emphasis) {
    if (emphasis == "b") {
        return " bold";
    }
    if (emphasis == "i") {
        return " italic";
    }
    return fmt::format(" {}", escape_xml(emphasis));
}

bool is_silent_instrument(const model::LineElement& element) {
    const auto* harp = dynamic_cast<const model::Harp*>(&element);
    return harp != nullptr && harp->get_is_silent();
}

}  // namespace

std::vector<std::string> break_text(std::string_view text, std::size_t longest) {
    longest = std::max<std::size_t>(1, longest);
    std::vector<std::string> lines{""};
    std::size_t length = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t space = std::min(text.find(' ', start), text.size());
        std::string_view word = text.substr(start, space - start);
        start = space + 1;
        if (word.empty()) {
            continue;
        }
        std::size_t word_length = support::unicode::length(word);
        if (length > 0 && length + 1 + word_length > longest) {
            lines.emplace_back();
            length = 0;
        }
        // A word longer than a whole line is cut where the line ends.
        while (word_length > longest - length) {
            std::size_t end = 0;
            for (std::size_t taken = 0; taken < longest - length && end < word.size(); ++taken) {
                end += support::unicode::decode_first(word.substr(end)).size;
            }
            lines.back().append(word.substr(0, end));
            lines.emplace_back();
            word = word.substr(end);
            word_length = support::unicode::length(word);
            length = 0;
        }
        if (length > 0) {
            lines.back().push_back(' ');
            ++length;
        }
        lines.back().append(word);
        length += word_length;
    }
    if (lines.size() > 1 && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

SvgMeasure::SvgMeasure(const SvgSongRenderer& page, const model::Song& song)
    : m_page(page), m_song(song) {}

double SvgMeasure::header_height(std::size_t page) const {
    std::string scratch;
    return m_page.write_song_header(scratch, page, m_song);
}

std::pair<double, double> SvgMeasure::instrument_size(const model::LineElement& element) const {
    if (m_page.m_gamepad) {
        return SvgInstrumentRenderer::get_gamepad_size(element, m_page.m_gamepad_rescale);
    }
    return m_page.m_harp_size;
}

layout::RepeatMark SvgMeasure::repeat_mark(const model::LineElement& element) const {
    // A button fills its box to the edge, where a harp's panel has a border inside: the mark
    // keeps the gap of a quick run's frames from the last button.
    double offset = m_page.m_gamepad ? SvgInstrumentRenderer::get_gamepad_gaps(
                                           SizeKind::ABSOLUTE, m_page.m_gamepad_rescale)
                                           .at("quaver-gapH")
                                     : 0;
    const double advance = m_page.get_instr_spacings().first;
    // A touch pause is a small sign in the middle of a whole instrument's room: its count
    // stands beside the sign, not at the far end of the room.
    if (const model::Harp* harp = as_touch_pause(element, m_page.m_gamepad.has_value())) {
        const double sign_right =
            SvgInstrumentRenderer::get_touch_sign_span(*harp, m_page.m_harp_size).second;
        offset = sign_right + PAUSE_COUNT_GAP * advance - m_page.m_harp_size.first;
    }
    return {.offset = offset, .width = std::max(0.0, advance - offset), .advance = advance};
}

bool SvgMeasure::repeats_as_copies(const model::LineElement& element) const {
    // A pause on a gamepad sheet is counted out rather than marked with a number.
    return m_page.m_gamepad.has_value() && is_silent_instrument(element);
}

double line_number_width(int number) {
    return static_cast<double>(std::to_string(number).size()) * 0.55 * NUMBER_FONT;
}

double SvgMeasure::number_width(int number) const {
    return line_number_width(number);
}

layout::TextBlock SvgMeasure::text(const model::LineElement& element, double width) const {
    const double text_height = m_page.m_text_height;
    // A rule runs along the top of its line and its heading sits below it.
    const double rule_room = element.get_is_decorative() ? text_height : 0;
    // The room a text takes across on its line (a rule's: that of its code), and the width
    // of its letters, which decides whether it keeps one line.
    const double natural = text_height * static_cast<double>(text_length(element));
    const auto longest = static_cast<std::size_t>(width / letter_width(element));
    std::vector<std::string> lines = break_text(text_of(element), longest);
    if (lines.size() <= 1) {
        return {.lines = {}, .width = natural, .height = rule_room + text_height};
    }
    const double spacing = LINE_SPACING * font_size(element);
    const double height = rule_room + spacing * static_cast<double>(lines.size());
    return {.lines = std::move(lines), .width = width, .height = height};
}

double SvgMeasure::rule_height(const model::LineElement& element) const {
    return 3 * (element.get_type() == "layer" ? m_page.m_layer_height : m_page.m_rule_height);
}

layout::TextBlock SvgMeasure::note(std::string_view text, double width) const {
    std::vector<std::string> lines =
        break_text(text, static_cast<std::size_t>(width / (0.5 * m_page.m_text_height)));
    const double height = (static_cast<double>(lines.size()) + 0.5) * m_page.m_text_height;
    return {.lines = std::move(lines), .width = width, .height = height};
}

SvgPageWriter::SvgPageWriter(const SvgSongRenderer& page, const model::Song& song, std::string& out)
    : m_page(page),
      m_song(song),
      m_instruments(page.get_locale(), page.m_platform, page.m_gamepad, page.get_messages()),
      m_out(out) {
    m_instruments.set_touch_size(page.m_harp_size);
}

void SvgPageWriter::write_lines(const layout::Page& page) {
    for (const layout::LaidLine& line : page.lines) {
        if (line.separator) {
            m_out.append(fmt::format(
                "\n<svg x=\"0\" y=\"{}\" width=\"{}\" height=\"{}\">\n<line x1=\"0\" y1=\"50%\" "
                "x2=\"100%\" y2=\"50%\" class=\"sep\"/>\n</svg>",
                fixed(line.separator->y), fixed(m_page.m_line_width),
                fixed(line.separator->height)));
        }
        for (std::size_t k = 0; k < line.sub_lines.size(); ++k) {
            write_sub_line(line, k, k == 0);
        }
    }
}

void SvgPageWriter::write_sub_line(const layout::LaidLine& line, std::size_t sub_line, bool first) {
    const layout::SubLine& sub = line.sub_lines[sub_line];
    // A rule's line keeps the height of the space around texts; its rule is drawn at the top.
    const double height =
        line.kind == layout::LineKind::RULE ? m_page.m_nontonal_spacings.second : sub.height;
    if (first) {
        m_out.append(fmt::format(
            "\n<svg x=\"0\" y=\"{}\" width=\"{}\" height=\"{}\" class=\"line\" id=\"line-{}\">",
            fixed(sub.y), fixed(m_page.m_line_width), fixed(height), line.row));
    } else {
        m_out.append(fmt::format(
            "\n<svg x=\"0.00\" y=\"{}\" width=\"{}\" height=\"{}\" class=\"line-{}-{}\">",
            fixed(sub.y), fixed(m_page.m_line_width), fixed(height), line.row, sub_line));
    }
    GridSize grid;
    for (const Box& box : sub.boxes) {
        if (box.kind == BoxKind::INSTRUMENT) {
            const GridSize own =
                SvgInstrumentRenderer::get_grid_size(*m_song.get_line(box.row)[box.column]);
            grid = {std::max(grid.notes, own.notes), std::max(grid.frames, own.frames)};
        }
    }
    for (const Box& box : sub.boxes) {
        write_box(box, sub, grid);
    }
    m_out.append("\n</svg>");
}

void SvgPageWriter::write_box(const Box& box, const layout::SubLine& /*sub*/, GridSize grid) {
    if (box.kind == BoxKind::NUMBER) {
        const std::string number = std::to_string(box.number);
        m_out.append(fmt::format("\n<svg x=\"{}\" y=\"0%\" width=\"{}em\" height=\"{}\">",
                                 fixed(box.x), number.size(), mark_height(grid)));
        m_out.append(fmt::format("\n<text x=\"2%\" y=\"{}\" class=\"num\">{}</text>",
                                 m_page.m_gamepad ? "50%" : "98%", number));
        m_out.append("</svg>\n");
        return;
    }
    const model::LineElement& element = *m_song.get_line(box.row)[box.column];
    if (box.kind == BoxKind::REPEAT) {
        m_out.append(m_instruments.render_repeat(element, box.x, mark_height(grid)));
        return;
    }
    if (box.kind == BoxKind::TEXT && !box.lines.empty()) {
        write_wrapped_text(box, element);
        return;
    }
    const InstrumentLayout last =
        m_page.m_gamepad ? InstrumentLayout(grid) : InstrumentLayout(m_page.m_harp_aspect_ratio);
    const std::string width = percent(100 * box.width / m_page.m_line_width);
    if (box.number == 0) {
        m_out.append("\n");
    }
    m_out.append(m_instruments.render(element, box.index, box.x, width, "100%", last));
}

void SvgPageWriter::write_wrapped_text(const Box& box, const model::LineElement& element) {
    const double spacing = LINE_SPACING * font_size(element);
    // A lyric's lines are centred on their y, a rule's text stands on it below the rule.
    double y = 0.5 * spacing;
    std::string text_class;
    if (const auto* voice = dynamic_cast<const model::Voice*>(&element)) {
        m_out.append(
            fmt::format("\n<svg x=\"{}\" y=\"0\" width=\"100%\" height=\"100%\" class=\"voice\" "
                        "id=\"voice-{}\">",
                        fixed(box.x), box.index));
        const auto& emphasis = voice->get_emphasis();
        text_class = "voice" + (emphasis ? emphasis_class(*emphasis) : std::string());
    } else {
        const auto* ruler = dynamic_cast<const model::Ruler*>(&element);
        m_out.append(
            fmt::format("\n<svg x=\"{}\" y=\"0\" width=\"100%\" height=\"100%\" class=\"ruler\" "
                        "id=\"ruler-{}\">\n",
                        fixed(box.x), box.index));
        const std::string code = ruler != nullptr ? ruler->text_form() : "";
        if (code == "__" || code == "--") {
            m_out.append(fmt::format(R"(<line x1="0%" y1="0%" x2="100%" y2="0%" class="{}" />)",
                                     code == "__" ? "solid" : "dashed"));
        }
        text_class = "ruler text" + emphasis_class(ruler != nullptr ? ruler->get_emphasis() : "");
        y = m_page.m_text_height + 0.8 * spacing;
    }
    for (const std::string& line : box.lines) {
        m_out.append(fmt::format("\n<text x=\"0%\" y=\"{}\" class=\"{}\">{}</text>", fixed(y),
                                 text_class, escape_xml(line)));
        y += spacing;
    }
    m_out.append("</svg>");
}

std::string SvgPageWriter::mark_height(GridSize grid) const {
    // On a gamepad, repeat marks and line numbers stand beside the first row of buttons, not
    // halfway down a line that a chord made tall.
    return m_page.m_gamepad ? SvgInstrumentRenderer::get_button_row_height(grid)
                            : std::string("100%");
}

}  // namespace tavri::render::svg
