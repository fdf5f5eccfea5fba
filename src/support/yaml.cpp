/*
 * Turns a single YAML document into a tree of Node values by pulling events from libyaml and
 * recursing over them. load_file reads the bytes and load_text runs a Builder on them; build,
 * sequence and mapping then advance one shared event through next. Untagged plain scalars go to
 * resolve_plain_scalar, which tries null, boolean, integer and real in turn and settles for text.
 * Anchored nodes are stored with their expanded size, so that aliases can be copied and counted
 * against the limits. Failures are thrown as YamlError.
 */
#include "support/yaml.h"

#include <fmt/core.h>
#include <yaml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>

#include "support/unicode.h"

namespace tavri::support::yaml {
namespace {

// The builder recurses once per nesting level.
constexpr int MAX_DEPTH = 256;

// What libyaml reports for the shorthand `!!str`.
constexpr std::string_view STR_TAG = "tag:yaml.org,2002:str";

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

// Just these spellings count, so "yEs" or "y" stays text. An unquoted `no` becomes false; a quoted
// one never gets here.
std::optional<bool> resolve_bool(std::string_view text) {
    if (is_one_of(text, {"yes", "Yes", "YES", "true", "True", "TRUE", "on", "On", "ON"})) {
        return true;
    }
    if (is_one_of(text, {"no", "No", "NO", "false", "False", "FALSE", "off", "Off", "OFF"})) {
        return false;
    }
    return std::nullopt;
}

std::string without_underscores(std::string_view text) {
    std::string result;
    std::copy_if(text.begin(), text.end(), std::back_inserter(result),
                 [](char c) { return c != '_'; });
    return result;
}

bool all_of_digits(std::string_view text, std::string_view digits) {
    // Also true for empty text and for underscores alone, so callers must still make sure that a
    // digit is there.
    return std::all_of(text.begin(), text.end(), [&](char c) {
        return c == '_' || digits.find(c) != std::string_view::npos;
    });
}

// Splits an optional leading sign off; true when the number is negative.
bool take_sign(std::string_view& text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        const bool negative = text.front() == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

// Expects `body` without sign or base prefix, since std::from_chars takes neither a plus nor "0x".
// With underscores removed, "1_000" gives 1000.
std::optional<std::int64_t> parse_digits(std::string_view body, int base, bool negative) {
    const std::string digits = without_underscores(body);
    if (digits.empty()) {
        return std::nullopt;
    }
    // Parsed with the sign so that the most negative value fits.
    const std::string signed_digits = (negative ? "-" : "") + digits;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(
        signed_digits.data(), signed_digits.data() + signed_digits.size(), value, base);
    if (error != std::errc() || end != signed_digits.data() + signed_digits.size()) {
        return std::nullopt;  // out of range: the scalar stays text
    }
    return value;
}

std::optional<std::int64_t> resolve_int(std::string_view text) {
    const bool negative = take_sign(text);
    if (text.empty()) {
        return std::nullopt;
    }
    struct Prefixed {
        std::string_view prefix;
        std::string_view digits;
        int base;
    };
    static constexpr Prefixed PREFIXED[] = {
        {"0b", "01", 2}, {"0x", "0123456789abcdefABCDEF", 16}, {"0o", "01234567", 8}};
    // A matching prefix settles the outcome: "-0x1F" leaves the body "1F" and gives -31, while
    // "0xZZ" is no integer at all.
    for (const auto& [prefix, digits, base] : PREFIXED) {
        if (text.starts_with(prefix)) {
            const std::string_view body = text.substr(prefix.size());
            return all_of_digits(body, digits) ? parse_digits(body, base, negative) : std::nullopt;
        }
    }
    // Needed apart from the octal case, which removes the leading zero and would have no digit
    // left.
    if (text == "0") {
        return 0;
    }
    // A leading zero means octal: "010" gives 8. "089" has digits outside octal and ends up as
    // text.
    if (text.front() == '0') {
        return all_of_digits(text, "01234567") ? parse_digits(text.substr(1), 8, negative)
                                               : std::nullopt;
    }
    // The first character must be a digit, which keeps "_1" as text.
    if (text.front() >= '1' && text.front() <= '9' && all_of_digits(text, "0123456789")) {
        return parse_digits(text, 10, negative);
    }
    return std::nullopt;
}

// Reals: 1.5, 1., .5, 1_000.5, 1e3, 1.5E-3, .inf, -.Inf, .NaN (a sign on anything but .nan).
std::optional<double> resolve_real(std::string_view text) {
    // Tested before the sign is taken off, so "-.nan" finds no match here or further down and
    // stays text.
    if (is_one_of(text, {".nan", ".NaN", ".NAN"})) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const bool negative = take_sign(text);
    if (is_one_of(text, {".inf", ".Inf", ".INF"})) {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    // The text is cut at the exponent, then at the dot: "1_000.5e3" gives the whole part "1_000",
    // the fraction "5" and the exponent "3".
    const std::size_t exponent_at = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponent_at);
    const std::size_t dot_at = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, dot_at);
    const std::string_view fraction =
        dot_at == std::string_view::npos ? std::string_view() : mantissa.substr(dot_at + 1);
    const bool has_exponent = exponent_at != std::string_view::npos;
    if (dot_at == std::string_view::npos && !has_exponent) {
        return std::nullopt;  // a whole number without exponent is an integer or text
    }
    if (!all_of_digits(whole, "0123456789") || !all_of_digits(fraction, "0123456789") ||
        (!whole.empty() && whole.front() == '_')) {
        return std::nullopt;
    }
    // At least one side of the dot needs a digit: "1." and ".5" are reals, "." and "._" are not.
    if (without_underscores(whole).empty() && without_underscores(fraction).empty()) {
        return std::nullopt;
    }
    if (has_exponent) {
        std::string_view exponent = text.substr(exponent_at + 1);
        // Steps over the sign for the check alone; the conversion below reads the exponent again
        // from `text`, sign included.
        take_sign(exponent);
        if (exponent.empty() || !std::all_of(exponent.begin(), exponent.end(),
                                             [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
    }
    // The leading sign is already gone and is put back at the end, so `digits` starts with a digit
    // or the dot.
    const std::string digits = without_underscores(text);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (end != digits.data() + digits.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        // Too large gives infinity, too small gives zero, as the YAML readers of other languages
        // do.
        const bool huge = std::abs(std::strtod(digits.c_str(), nullptr)) > 1.0;
        // std::from_chars leaves `value` unchanged when out of range, so strtod has to tell the
        // two cases apart: "1e400" becomes infinity and "1e-400" becomes 0.
        value = huge ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

std::string real_text_form(double value) {
    std::string text = fmt::format("{}", value);
    // Keeps a whole real such as 2 from reading like an integer: it becomes "2.0". The letters
    // searched for spot "1e+20", "nan" and "inf", which must not get the suffix.
    if (text.find_first_of(".eni") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// Owns one libyaml event.
struct Event {
    yaml_event_t event{};
    // True while `event` holds memory from libyaml; it guards against deleting an event that was
    // never filled or is already freed.
    bool filled = false;
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { clear(); }
    void clear() {
        if (filled) {
            yaml_event_delete(&event);
            filled = false;
        }
    }
};

// Builds the tree for one document in a single call of load, as the parser only moves forward. It
// keeps views of the text and the file name, so the caller must keep both alive until load
// returns.
class Builder {
public:
    Builder(std::string_view text, std::string_view file_name)
        : m_text(text), m_file_name(file_name) {
        if (yaml_parser_initialize(&m_parser) == 0) {
            throw YamlError(fmt::format("{}: could not start the YAML reader", m_file_name));
        }
        yaml_parser_set_input_string(&m_parser, reinterpret_cast<const unsigned char*>(text.data()),
                                     text.size());
    }
    ~Builder() { yaml_parser_delete(&m_parser); }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    Node load() {
        Event event;
        next(event);  // stream start
        next(event);
        // A stream without any document yields the null node.
        if (event.event.type == YAML_STREAM_END_EVENT) {
            return Node{};
        }
        next(event);  // the first node of the document
        Node root = build(event, 0);
        // build has left `event` on the last event of the root node, so the next one closes the
        // document.
        next(event);  // document end
        next(event);
        if (event.event.type == YAML_DOCUMENT_START_EVENT) {
            throw error_at(event.event.start_mark, "expected a single document");
        }
        return root;
    }

private:
    void next(Event& event) {
        // Frees the previous event first, so pointers into its data are dead after this call.
        // Whatever is needed later has to be copied before.
        event.clear();
        if (yaml_parser_parse(&m_parser, &event.event) == 0) {
            throw parser_error();
        }
        event.filled = true;
    }

    [[nodiscard]] YamlError error_at(const yaml_mark_t& mark, std::string_view problem) const {
        // libyaml counts lines from 0, people from 1.
        return YamlError(
            fmt::format("{}: not valid YAML at line {}: {}", m_file_name, mark.line + 1, problem));
    }

    [[nodiscard]] YamlError parser_error() const {
        const std::string problem =
            m_parser.problem != nullptr ? m_parser.problem : "unreadable YAML";
        if (m_parser.error == YAML_READER_ERROR) {
            // Reader errors carry a byte offset rather than a line.
            const std::size_t offset = std::min(m_parser.problem_offset, m_text.size());
            const auto line = std::count(
                m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
            return YamlError(
                fmt::format("{}: not valid YAML at line {}: {}", m_file_name, line + 1, problem));
        }
        return error_at(m_parser.problem_mark, problem);
    }

    // What a part of the document holds once its aliases are expanded.
    struct Size {
        // Scalars, lists and maps each count as one, keys included: `a: 1` holds three values, the
        // map, the key and the number.
        std::size_t values = 0;
        std::size_t text_bytes = 0;
    };

    // Counts `added` into the document before the values are built or copied, so that a
    // document past a limit is refused before it takes the memory.
    void count(Size added, const yaml_mark_t& mark) {
        m_size.values += added.values;
        m_size.text_bytes += added.text_bytes;
        const bool too_many = m_size.values > MAX_EXPANDED_VALUES;
        if (too_many || m_size.text_bytes > MAX_EXPANDED_TEXT_BYTES) {
            // Not made by error_at, whose wording would call a valid but oversized document
            // invalid.
            throw YamlError(fmt::format(
                "{}: too large at line {}: once aliases are expanded it holds more than {}",
                m_file_name, mark.line + 1,
                too_many ? fmt::format("{} values", MAX_EXPANDED_VALUES)
                         : fmt::format("{} MB of text", MAX_EXPANDED_TEXT_BYTES / 1'000'000)));
        }
    }

    static std::string anchor_of(const yaml_char_t* anchor) {
        return anchor != nullptr ? reinterpret_cast<const char*>(anchor) : "";
    }

    // A copy of the anchored node, counted at its expanded size.
    Node alias(const yaml_event_t& e) {
        const std::string name = anchor_of(e.data.alias.anchor);
        const auto found = m_anchors.find(name);
        // A node is stored once it is complete, so an alias inside the node it names finds
        // nothing, unless an earlier node had the same anchor. The tree therefore cannot contain
        // itself.
        if (found == m_anchors.end()) {
            throw error_at(e.start_mark, fmt::format("unknown alias '{}'", name));
        }
        // The copy counts in full: after `&x [1, 2]`, which holds three values, each `*x` adds
        // three more.
        count(found->second.second, e.start_mark);
        return found->second.first;
    }

    // Aliases are copied in a function of their own, so that no local node of `build` shares
    // the result's storage with a copy that may run out of memory.
    Node build(Event& event, int depth) {
        // On entry `event` holds the first event of the node, on return its last. `e` refers to
        // that same object, so its contents change while children are built.
        const yaml_event_t& e = event.event;
        if (depth > MAX_DEPTH) {
            throw error_at(e.start_mark, fmt::format("nested deeper than {} levels", MAX_DEPTH));
        }
        if (e.type == YAML_ALIAS_EVENT) {
            return alias(e);
        }
        // The growth of the total from here to the end is the node's expanded size, aliases within
        // it included.
        const Size size_before = m_size;
        std::string anchor;
        Node node;
        switch (e.type) {
            case YAML_SCALAR_EVENT:
                // The name is copied out at once; for lists and maps, reading the children frees
                // the event that holds it.
                anchor = anchor_of(e.data.scalar.anchor);
                count({.values = 1, .text_bytes = e.data.scalar.length}, e.start_mark);
                node = scalar(e);
                break;
            case YAML_SEQUENCE_START_EVENT:
                anchor = anchor_of(e.data.sequence_start.anchor);
                count({.values = 1}, e.start_mark);
                node = sequence(event, depth);
                break;
            case YAML_MAPPING_START_EVENT:
                anchor = anchor_of(e.data.mapping_start.anchor);
                count({.values = 1}, e.start_mark);
                node = mapping(event, depth);
                break;
            default:
                throw error_at(e.start_mark, "unexpected YAML event");
        }
        if (!anchor.empty()) {
            // An anchor defined again replaces the earlier one for later aliases; copies already
            // made keep the old content.
            m_anchors.insert_or_assign(
                anchor,
                std::pair{node, Size{.values = m_size.values - size_before.values,
                                     .text_bytes = m_size.text_bytes - size_before.text_bytes}});
        }
        return node;
    }

    static Node scalar(const yaml_event_t& e) {
        const auto& data = e.data.scalar;
        std::string text(reinterpret_cast<const char*>(data.value), data.length);
        const bool explicit_text =
            data.tag != nullptr && reinterpret_cast<const char*>(data.tag) == STR_TAG;
        // Quoting, block style or a `!!str` tag keeps the text as written: `5` becomes an integer,
        // `"5"` and `!!str 5` do not.
        if (data.plain_implicit == 0 || explicit_text || data.style != YAML_PLAIN_SCALAR_STYLE) {
            return Node{std::move(text)};
        }
        return resolve_plain_scalar(text);
    }

    Node sequence(Event& event, int depth) {
        List items;
        // Each build stops on the last event of its item, so next moves to the following item or
        // the end. The end event stays in `event` for the caller.
        for (next(event); event.event.type != YAML_SEQUENCE_END_EVENT; next(event)) {
            items.push_back(build(event, depth + 1));
        }
        return Node{std::move(items)};
    }

    // A quoted "<<" is an ordinary key. The length is compared first, so memcmp reads no more than
    // the scalar holds.
    static bool is_merge_key(const yaml_event_t& e) {
        return e.type == YAML_SCALAR_EVENT && e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE &&
               e.data.scalar.tag == nullptr && e.data.scalar.length == 2 &&
               std::memcmp(e.data.scalar.value, "<<", 2) == 0;
    }

    // A key seen again keeps its first place and takes the last value.
    static void put(Map& map, std::string key, Node value) {
        const auto found = std::find_if(map.begin(), map.end(),
                                        [&](const auto& entry) { return entry.first == key; });
        if (found != map.end()) {
            found->second = std::move(value);
        } else {
            map.emplace_back(std::move(key), std::move(value));
        }
    }

    // "<<: *base" (or a list of bases) merges the bases' entries; entries written in the map
    // itself win over merged ones, and earlier bases win over later ones.
    void merge_into(Map& merged, const Node& bases, const yaml_mark_t& mark) {
        // The pointers lead into `bases`, which must stay unchanged until this function returns.
        std::vector<const Map*> maps;
        if (bases.is_map()) {
            maps.push_back(&bases.as_map());
        } else if (bases.is_list()) {
            for (const Node& base : bases.as_list()) {
                if (!base.is_map()) {
                    throw error_at(mark, "a merge key takes a map or a list of maps");
                }
                maps.push_back(&base.as_map());
            }
        } else {
            throw error_at(mark, "a merge key takes a map or a list of maps");
        }
        for (const Map* map : maps) {
            for (const auto& [key, value] : *map) {
                const bool known =
                    std::any_of(merged.begin(), merged.end(),
                                [&](const auto& entry) { return entry.first == key; });
                // With the bases {x: 1} and {x: 2, y: 3}, x stays 1 and y is added. This also
                // holds across several merge keys in one map.
                if (!known) {
                    merged.emplace_back(key, value);
                }
            }
        }
    }

    Node mapping(Event& event, int depth) {
        // Merged and own entries are gathered apart, so that own ones win wherever "<<" stands.
        // With a base {x: 2}, writing `x: 1` before or after the merge gives 1.
        Map merged;
        Map own;
        for (next(event); event.event.type != YAML_MAPPING_END_EVENT; next(event)) {
            // The check and the mark must be taken now, since the calls below overwrite the event.
            const bool merge = is_merge_key(event.event);
            const yaml_mark_t mark = event.event.start_mark;
            // Keys become text after they are resolved: `0x10` turns into "16" and an unquoted
            // `yes` into "True".
            std::string key = build(event, depth + 1).text_form();
            next(event);
            Node value = build(event, depth + 1);
            if (merge) {
                merge_into(merged, value, mark);
            } else {
                put(own, std::move(key), std::move(value));
            }
        }
        // An own entry that overrides a merged one takes over its place; the others follow behind
        // the merged entries in their own order.
        for (auto& [key, value] : own) {
            put(merged, std::move(key), std::move(value));
        }
        return Node{std::move(merged)};
    }

    std::string_view m_text;
    std::string_view m_file_name;
    yaml_parser_t m_parser{};
    // Finished nodes by anchor name, each with the size that a copy adds.
    std::map<std::string, std::pair<Node, Size>, std::less<>> m_anchors;
    Size m_size;
};

}  // namespace

const Node* Node::find(std::string_view key) const {
    // A node that is not a map answers like a map without the key. The pointer leads into this
    // node and lasts no longer than its entries do.
    if (!is_map()) {
        return nullptr;
    }
    const Map& map = as_map();
    const auto found =
        std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == key; });
    return found != map.end() ? &found->second : nullptr;
}

std::string Node::text_form() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(std::int64_t i) const { return fmt::format("{}", i); }
        std::string operator()(double d) const { return real_text_form(d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const List& list) const {
            std::string text;
            for (const Node& item : list) {
                // Nested lists are joined without brackets, so [1, [2, 3]] reads "1, 2, 3".
                text += (text.empty() ? "" : ", ") + item.text_form();
            }
            return text;
        }
        std::string operator()(const Map& map) const {
            std::string text;
            for (const auto& [key, item] : map) {
                text += fmt::format("{}{}: {}", text.empty() ? "" : ", ", key, item.text_form());
            }
            return text;
        }
    };
    return std::visit(Visitor{}, value);
}

Node resolve_plain_scalar(std::string_view text) {
    if (is_one_of(text, {"", "~", "null", "Null", "NULL"})) {
        return Node{};
    }
    if (const auto b = resolve_bool(text)) {
        return Node{*b};
    }
    if (const auto i = resolve_int(text)) {
        return Node{*i};
    }
    if (const auto d = resolve_real(text)) {
        return Node{*d};
    }
    // A whole number too large for 64 bits also ends here: resolve_int refuses it, and
    // resolve_real wants a dot or an exponent, so no digits are lost to rounding.
    return Node{std::string(text)};
}

Node load_text(std::string_view text, std::string_view file_name_for_errors) {
    Builder builder(text, file_name_for_errors);
    // The nodes own their strings, so the result outlives both `text` and the builder.
    return builder.load();
}

Node load_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw YamlError(fmt::format("{}: could not be read", path.string()));
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw YamlError(fmt::format("{}: could not be read", path.string()));
    }
    // Bytes that are not UTF-8 are dropped here, as libyaml would reject them; load_text itself
    // does no such filtering. The temporary strings live until the call ends, as long as the
    // builder's views need them.
    return load_text(unicode::drop_invalid(bytes), path.string());
}

}  // namespace tavri::support::yaml
