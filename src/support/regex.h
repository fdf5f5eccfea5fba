#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Regular expressions: PCRE2 with UTF and UCP (so \w, \s, \d and case folding are Unicode),
// compiled once with JIT. A Regex is immutable after construction and cheap to share.
namespace tavri::support {

enum class RegexFlags : unsigned {
    NONE = 0,
    IGNORE_CASE = 1U << 0,
    MULTILINE = 1U << 1,
    DOTALL = 1U << 2,
};
[[nodiscard]] constexpr RegexFlags operator|(RegexFlags a, RegexFlags b) {
    return static_cast<RegexFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// One match: group 0 is the whole match. Offsets are byte offsets into the subject.
class RegexMatch {
public:
    struct Group {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool matched = false;
    };
    RegexMatch(std::string_view subject, std::span<const Group> groups);

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool matched(std::size_t group) const;
    // The text of a group, empty when the group did not take part.
    [[nodiscard]] std::string_view str(std::size_t group = 0) const;
    // Throw std::out_of_range for a group the pattern does not have.
    [[nodiscard]] std::size_t begin(std::size_t group = 0) const { return at(group).begin; }
    [[nodiscard]] std::size_t end(std::size_t group = 0) const { return at(group).end; }

private:
    // Patterns seldom have more than three groups: their offsets are kept in place, without an
    // allocation per match.
    static constexpr std::size_t INLINE_GROUPS = 4;

    [[nodiscard]] const Group& at(std::size_t group) const;

    std::string_view m_subject;
    std::size_t m_size = 0;
    std::array<Group, INLINE_GROUPS> m_inline{};
    std::vector<Group> m_more;  // every group, when there are more than INLINE_GROUPS
};

class Regex {
public:
    // Throws std::invalid_argument naming the pattern and PCRE2's message when it does not compile.
    explicit Regex(std::string_view pattern, RegexFlags flags = RegexFlags::NONE);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // The match must cover the whole subject.
    [[nodiscard]] std::optional<RegexMatch> full_match(std::string_view subject) const;
    // The match must start at `start` (Python's re.match).
    [[nodiscard]] std::optional<RegexMatch> match(std::string_view subject,
                                                  std::size_t start = 0) const;
    // The first match at or after `start` (Python's re.search).
    [[nodiscard]] std::optional<RegexMatch> search(std::string_view subject,
                                                   std::size_t start = 0) const;
    // Every non-overlapping match, left to right (an empty match advances by one character).
    [[nodiscard]] std::vector<RegexMatch> find_all(std::string_view subject) const;
    // Replaces every match; in `replacement`, \0-\9 and \g<N> stand for groups (an unmatched group
    // is empty).
    [[nodiscard]] std::string replace_all(std::string_view subject,
                                          std::string_view replacement) const;
    // Splits at every non-empty match; the pieces between matches, first and last included.
    [[nodiscard]] std::vector<std::string> split(std::string_view subject) const;

    [[nodiscard]] const std::string& pattern() const { return m_pattern; }
    [[nodiscard]] std::size_t group_count() const;

private:
    [[nodiscard]] std::optional<RegexMatch> run(std::string_view subject, std::size_t start,
                                                unsigned options) const;
    std::string m_pattern;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Escapes every character that has a meaning in a pattern.
[[nodiscard]] std::string regex_escape(std::string_view text);

}  // namespace tavri::support
