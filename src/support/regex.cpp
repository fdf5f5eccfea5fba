/*
 * Wraps PCRE2 behind Regex: the constructor compiles a pattern once, and every matching call goes
 * through run(), which copies PCRE2's offsets into a RegexMatch. find_all() and replace_all() call
 * run() in a loop, each time from where the last match ended, and split() builds on find_all().
 * The compiled code is only read while matching; the scratch space that a match writes to belongs
 * to the thread. A RegexMatch views the subject without owning it, so the subject must outlive it.
 */
#include "support/regex.h"

// Must come before pcre2.h, which uses it to map the unsuffixed names to the library for 8-bit
// code units, here UTF-8 bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <fmt/core.h>
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "support/unicode.h"

namespace tavri::support {

struct Regex::Impl {
    pcre2_code* code = nullptr;
    std::uint32_t captures = 0;
    // Also runs with a null code, when the constructor of Regex throws after a failed compile;
    // pcre2_code_free accepts null.
    ~Impl() { pcre2_code_free(code); }
};

namespace {

// Match data is reused across calls: one per thread, grown on demand.
class MatchData {
public:
    // Room for 32 offset pairs: group 0 and up to 31 captures fit without another allocation.
    MatchData() : m_data(pcre2_match_data_create(32, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(m_data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;

    // Returns a block with a pair for each capture and one for the whole match. It only ever
    // grows, and a later call on the same thread overwrites or replaces it, so offsets must be
    // copied out before the next match.
    pcre2_match_data* for_captures(std::uint32_t captures) {
        if (pcre2_get_ovector_count(m_data) < captures + 1) {
            pcre2_match_data_free(m_data);
            m_data = pcre2_match_data_create(captures + 1, nullptr);
        }
        return m_data;
    }

private:
    pcre2_match_data* m_data;
};

std::uint32_t compile_options(RegexFlags flags) {
    // With PCRE2_MATCH_INVALID_UTF, malformed bytes in a subject match nothing instead of failing
    // the whole call.
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    const auto bits = static_cast<unsigned>(flags);
    if ((bits & static_cast<unsigned>(RegexFlags::IGNORE_CASE)) != 0) {
        options |= PCRE2_CASELESS;
    }
    if ((bits & static_cast<unsigned>(RegexFlags::MULTILINE)) != 0) {
        options |= PCRE2_MULTILINE;
    }
    if ((bits & static_cast<unsigned>(RegexFlags::DOTALL)) != 0) {
        options |= PCRE2_DOTALL;
    }
    return options;
}

// Where to look next after an empty match at `at`: past one whole character, so that no search
// starts inside a UTF-8 sequence. At the end of the subject it gives size + 1, which ends the
// loops that run while start <= size.
std::size_t next_char_end(std::string_view subject, std::size_t at) {
    if (at >= subject.size()) {
        return at + 1;
    }
    return at + unicode::decode_first(subject.substr(at)).size;
}

}  // namespace

RegexMatch::RegexMatch(std::string_view subject, std::span<const Group> groups)
    : m_subject(subject), m_size(groups.size()) {
    // Group 0 counts too, so up to three captures stay in place. at() makes the same choice from
    // m_size, and the two must agree.
    if (groups.size() <= INLINE_GROUPS) {
        std::ranges::copy(groups, m_inline.begin());
    } else {
        m_more.assign(groups.begin(), groups.end());
    }
}

const RegexMatch::Group& RegexMatch::at(std::size_t group) const {
    if (group >= m_size) {
        throw std::out_of_range(fmt::format("no group {} in a match of {}", group, m_size));
    }
    return m_size <= INLINE_GROUPS ? m_inline[group] : m_more[group];
}

bool RegexMatch::matched(std::size_t group) const {
    // The range is tested first, so a group the pattern lacks is simply unmatched here and empty
    // in str(), while begin() and end() throw for it.
    return group < m_size && at(group).matched;
}

std::string_view RegexMatch::str(std::size_t group) const {
    if (!matched(group)) {
        return {};
    }
    const Group& g = at(group);
    return m_subject.substr(g.begin, g.end - g.begin);
}

Regex::Regex(std::string_view pattern, RegexFlags flags)
    : m_pattern(pattern), m_impl(std::make_unique<Impl>()) {
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    // The length is passed explicitly, so a pattern may contain zero bytes.
    m_impl->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(),
                                 compile_options(flags), &error_code, &error_offset, nullptr);
    if (m_impl->code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error_code, message, sizeof(message));
        throw std::invalid_argument(fmt::format("bad pattern '{}' at offset {}: {}", m_pattern,
                                                error_offset,
                                                reinterpret_cast<const char*>(message)));
    }
    pcre2_pattern_info(m_impl->code, PCRE2_INFO_CAPTURECOUNT, &m_impl->captures);
    // JIT is an optimisation only: a pattern it cannot handle still matches interpretively.
    (void)pcre2_jit_compile(m_impl->code, PCRE2_JIT_COMPLETE);
}

// These are defined here because the header only declares Impl, and unique_ptr needs the complete
// type to destroy it.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::size_t Regex::group_count() const {
    return m_impl->captures;
}

std::optional<RegexMatch> Regex::run(std::string_view subject, std::size_t start,
                                     unsigned options) const {
    // A start equal to the size is allowed: a pattern such as "$" can still match the empty end.
    if (start > subject.size()) {
        return std::nullopt;
    }
    thread_local MatchData match_data;
    pcre2_match_data* data = match_data.for_captures(m_impl->captures);
    // The whole subject is passed with an offset, not a substring, so lookbehind and "^" see the
    // text before `start` and the offsets count from the subject's beginning.
    const int rc = pcre2_match(m_impl->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), start, options, data, nullptr);
    // Negative covers both "no match" and a matching error such as an exceeded limit; callers see
    // no difference.
    if (rc < 0) {
        return std::nullopt;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    const std::size_t groups = group_count() + 1;
    const auto fill = [&](std::span<RegexMatch::Group> result) {
        for (std::size_t i = 0; i < groups; ++i) {
            // rc is one more than the highest group that took part, and a lower group may still be
            // unset. For "(a)|(b)|(c)" on "b", rc is 3: group 1 is unset, group 2 is filled in,
            // and group 3 is beyond rc. Groups 1 and 3 keep their default of unmatched.
            if (i < static_cast<std::size_t>(rc) && ovector[2 * i] != PCRE2_UNSET) {
                result[i] = {ovector[2 * i], ovector[2 * i + 1], true};
            }
        }
        return RegexMatch(subject, result);
    };
    // Up to seven captures are gathered on the stack; RegexMatch copies them, so the array may go
    // when run() returns.
    std::array<RegexMatch::Group, 8> few{};
    if (groups <= few.size()) {
        return fill(std::span(few.data(), groups));
    }
    std::vector<RegexMatch::Group> many(groups);
    return fill(many);
}

std::optional<RegexMatch> Regex::full_match(std::string_view subject) const {
    // The end is required during matching, not checked afterwards, so PCRE2 backtracks to reach
    // it: "a|ab" matches all of "ab" although "a" is tried first.
    return run(subject, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
}

std::optional<RegexMatch> Regex::match(std::string_view subject, std::size_t start) const {
    return run(subject, start, PCRE2_ANCHORED);
}

std::optional<RegexMatch> Regex::search(std::string_view subject, std::size_t start) const {
    return run(subject, start, 0);
}

std::vector<RegexMatch> Regex::find_all(std::string_view subject) const {
    std::vector<RegexMatch> matches;
    std::size_t start = 0;
    // PCRE2 checks the whole subject for valid UTF-8 on every call: once is enough, or a
    // long subject with many matches costs time quadratic in its length.
    unsigned options = 0;
    while (start <= subject.size()) {
        auto found = run(subject, start, options);
        if (!found) {
            break;
        }
        options = PCRE2_NO_UTF_CHECK;
        // "x*" on "axb" matches empty at 0, "x" at 1, empty at 2 and empty at 3. Without the step
        // past a character, the first empty match would be found forever. This must be worked out
        // before `found` is moved from.
        start = found->end() > found->begin() ? found->end() : next_char_end(subject, found->end());
        matches.push_back(std::move(*found));
    }
    return matches;
}

namespace {

void append_replacement(std::string& out, const RegexMatch& m, std::string_view replacement) {
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        // A backslash that ends the replacement has nothing to escape and is copied as it is.
        if (c != '\\' || i + 1 >= replacement.size()) {
            out.push_back(c);
            continue;
        }
        const char next = replacement[i + 1];
        // Takes a single digit: "\10" is group 1 followed by "0", and group 10 has to be written
        // "\g<10>".
        if (next >= '0' && next <= '9') {
            out.append(m.str(static_cast<std::size_t>(next - '0')));
            ++i;
        } else if (next == 'g' && i + 2 < replacement.size() && replacement[i + 2] == '<') {
            const std::size_t close = replacement.find('>', i + 3);
            if (close == std::string_view::npos) {
                // Without a closing ">" the backslash is literal, and the following rounds copy
                // the rest.
                out.push_back(c);
                continue;
            }
            std::size_t group = 0;
            // Reads a decimal number, "12" as 1 and then 1 * 10 + 2; the replacement must have
            // only digits between the brackets.
            for (std::size_t k = i + 3; k < close; ++k) {
                group = group * 10 + static_cast<std::size_t>(replacement[k] - '0');
            }
            out.append(m.str(group));
            i = close;
        } else if (next == '\\') {
            out.push_back('\\');
            ++i;
        } else {
            // For an unknown escape only the backslash is written; `i` stays, so the next round
            // copies the character after it.
            out.push_back(c);
        }
    }
}

}  // namespace

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
    std::string out;
    out.reserve(subject.size());
    std::size_t copied = 0;
    // Matches are used as they come rather than collected first: a long subject with many
    // matches then needs no more memory than its result.
    std::size_t start = 0;
    unsigned options = 0;
    while (start <= subject.size()) {
        const auto m = run(subject, start, options);
        if (!m) {
            break;
        }
        options = PCRE2_NO_UTF_CHECK;
        out.append(subject.substr(copied, m->begin() - copied));
        append_replacement(out, *m, replacement);
        // `copied` stays at the match's end while `start` may step past a character after an empty
        // match; that character is then written with the next piece. Replacing "x*" by "-" in
        // "axb" thus gives "-a--b-".
        copied = m->end();
        start = m->end() > m->begin() ? m->end() : next_char_end(subject, m->end());
    }
    out.append(subject.substr(copied));
    return out;
}

std::vector<std::string> Regex::split(std::string_view subject) const {
    std::vector<std::string> parts;
    std::size_t copied = 0;
    for (const RegexMatch& m : find_all(subject)) {
        // An empty match separates nothing; using it would cut the subject between characters.
        if (m.end() == m.begin()) {
            continue;
        }
        parts.emplace_back(subject.substr(copied, m.begin() - copied));
        copied = m.end();
    }
    // Added even when empty, so there is always at least one piece: splitting ",a," at "," gives
    // "", "a" and "".
    parts.emplace_back(subject.substr(copied));
    return parts;
}

std::string regex_escape(std::string_view text) {
    // Some of these matter only inside a class or in extended mode. Escaping them everywhere is
    // harmless, as PCRE2 takes a backslash before ASCII punctuation or a space as that character
    // itself.
    static constexpr std::string_view SPECIAL = "\\^$.|?*+()[]{}-/#& ~";
    std::string out;
    out.reserve(text.size() * 2);
    // Going byte by byte keeps UTF-8 intact, since the bytes of a multi-byte character are never
    // ASCII.
    for (const char c : text) {
        if (SPECIAL.find(c) != std::string_view::npos) {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace tavri::support
