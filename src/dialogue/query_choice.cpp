/*
 * Turns the answer to a query into positions in the query's list of limits, and those positions
 * into typed values. Validity checks, typed results and the yes-or-no reading all go through
 * get_answer_index, so a change there reaches the three classes. Limits are settled at
 * construction: an empty list is refused, and yes-or-no limits are first completed into pairs,
 * which later code relies on without testing again. An answer with several items is cut into a
 * list before the base class attaches it; check_reply then applies the base rule before the rule
 * of its own class.
 */
#include "dialogue/query_choice.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "dialogue/errors.h"
#include "dialogue/reply.h"
#include "lang/lang.h"
#include "support/regex.h"
#include "support/unicode.h"

namespace tavri::dialogue {
namespace {

namespace unicode = support::unicode;

std::string folded(std::string_view text) {
    return unicode::to_lower(unicode::trim(text));
}

// The pieces of a several-item answer: split at blanks, commas and semicolons.
Value::List split_answer(const std::string& answer) {
    // Built once and kept, since the pattern is the same for every answer.
    static const support::Regex SEPARATORS(R"([\s,;]+)");
    Value::List pieces;
    for (std::string& piece : SEPARATORS.split(answer)) {
        if (!piece.empty()) {
            pieces.emplace_back(std::move(piece));
        }
    }
    // Separators alone, as in " , ", leave no piece. One empty text is returned then, so the
    // caller never receives an empty list.
    if (pieces.empty()) {
        pieces.emplace_back("");
    }
    return pieces;
}

// Runs before the base constructors see the options. It leaves an even number of limits, at least
// two, so that parity can carry the meaning: even positions yes, odd positions no.
QueryOptions with_boolean_limits(QueryOptions options) {
    Value::List limits;
    if (options.limits.is_list()) {
        limits = options.limits.as_list();
    } else if (!options.limits.is_absent()) {
        limits.push_back(options.limits);
    }
    // Textless entries go before the counting, so that pairs are formed from the limits that
    // remain. With an odd count the last limit has no partner and is dropped: ("oui", "non", "si")
    // becomes ("oui", "non").
    std::erase_if(limits, [](const Value& limit) { return limit.text_form().empty(); });
    if (limits.size() % 2 != 0) {
        limits.pop_back();
    }
    if (limits.size() < 2) {
        limits = QueryBoolean::default_limits();
    }
    std::vector<std::string> initials;
    for (const Value& limit : limits) {
        const std::string text = limit.text_form();
        // Takes the first character whole, which may be several bytes long.
        initials.push_back(text.substr(0, unicode::decode_first(text).size));
    }
    // Initials are added only when no two are equal, otherwise one letter could mean both yes and
    // no. As the count is even, an initial keeps the parity of its limit: ("oui", "non") becomes
    // ("oui", "non", "o", "n"), where "o" at 2 is yes and "n" at 3 is no.
    if (std::set<std::string>(initials.begin(), initials.end()).size() == initials.size()) {
        limits.insert(limits.end(), initials.begin(), initials.end());
    }
    options.limits = Value(std::move(limits));
    return options;
}

}  // namespace

QueryChoice::QueryChoice(Token token, QueryOptions options) : Query(token, std::move(options)) {
    // choices() dereferences the stored limits without a test; this check is what makes that valid
    // for the whole life of the query.
    if (!stored_limits() || stored_limits()->empty()) {
        throw InvalidQueryError("QueryChoice called with no choices");
    }
}

// Names are tried before positions, and the first match wins. With the choices ("2", "5", "0"),
// the answer "0" gives 2 because it equals the third name, while "1" equals no name and is read as
// position 1.
std::optional<std::size_t> QueryChoice::get_answer_index(const std::optional<Value>& answer) const {
    Value given = answer ? *answer : (get_reply() ? get_reply()->get_answer() : Value());
    const Value::List& options = choices();
    Value::List names = options;
    if (!options.empty() && options.front().is_enum()) {
        // A member is also named by its other names (the short format names of --to).
        if (given.is_text()) {
            if (const auto member = model::member_by_name(options.front().as_enum().kind,
                                                          unicode::trim(given.as_text()))) {
                given = Value(*member);
            }
        }
        // A member that is not among the choices matches nothing further down, as it is neither a
        // text nor an integer, so the result is absent.
        if (const auto found = std::ranges::find(options, given); found != options.end()) {
            return static_cast<std::size_t>(found - options.begin());
        }
        std::ranges::transform(options, names.begin(), [](const Value& choice) {
            return choice.is_enum() ? Value(folded(choice.as_enum().name())) : choice;
        });
    }
    if (given.is_text()) {
        given = Value(folded(given.as_text()));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool equal = names[i].is_text() && given.is_text()
                               ? folded(names[i].as_text()) == given.as_text()
                               : names[i] == given;
        if (equal) {
            return i;
        }
    }
    std::optional<std::int64_t> position;
    if (given.is_text()) {
        position = read_integer(given.as_text());
    } else if (given.is_integer()) {
        position = given.as_integer();
    }
    // The sign is tested before the cast, because a negative position would turn into a huge
    // unsigned one.
    if (position && *position >= 0 && static_cast<std::size_t>(*position) < options.size()) {
        return static_cast<std::size_t>(*position);
    }
    return std::nullopt;
}

std::optional<bool> QueryChoice::check_reply() {
    const std::optional<bool> valid = check_reply_base();
    // Absent (no reply) and false both differ from true, and are handed back unchanged.
    if (valid != true) {
        return valid;
    }
    return get_answer_index().has_value();
}

Value QueryChoice::typed_result(const Value& answer) const {
    const auto index = get_answer_index(answer);
    return index ? choices()[*index] : Value();
}

std::string QueryChoice::compose_result() const {
    std::string question = get_question();
    if (get_reply_type() == ReplyType::NOTE) {
        std::vector<std::string> names;
        std::ranges::transform(choices(), std::back_inserter(names), &Value::text_form);
        question += fmt::format(" {}", fmt::join(names, ", "));
    } else {
        // Kept in a variable for the whole loop because short_desc receives a view into this text.
        const auto locale = get_recipient_locale();
        const bool described = get_mode_kind(get_reply_type()).has_value();
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < choices().size(); ++i) {
            const Value& choice = choices()[i];
            const std::string text =
                described && choice.is_enum()
                    ? choice.as_enum().short_desc(locale ? std::optional<std::string_view>(*locale)
                                                         : std::nullopt)
                    : choice.text_form();
            // The number printed is the position that get_answer_index accepts, so both must count
            // from 0. The choices a and b give "0) a" and "1) b".
            lines.push_back(fmt::format("{}) {}", i, text));
        }
        question += fmt::format(":\n\n{}", fmt::join(lines, "\n"));
    }
    return fmt::format("{}\n", fmt::join(result_parts(std::move(question), ""), "\n"));
}

QueryMultipleChoices::QueryMultipleChoices(Token token, QueryOptions options)
    : QueryChoice(token, std::move(options)) {}

// Brings each form of answer to a list before the base class attaches it. With the choices (a, b,
// c), "2, a" becomes ("2", "a"), which check_reply resolves to positions 2 and 0. An answer that
// is already a list is not split, so its items may contain blanks.
std::shared_ptr<Reply> QueryMultipleChoices::reply_to(Value answer) {
    // Sanitizing comes first so that the comparison with "all" sees a trimmed text, or the default
    // in place of a blank.
    Value prepared = sanitize_answer(std::move(answer));
    if (prepared.is_text()) {
        if (prepared.as_text() == "all") {
            Value::List every;
            for (std::size_t i = 0; i < choices().size(); ++i) {
                every.emplace_back(fmt::format("{}", i));
            }
            prepared = Value(std::move(every));
        } else {
            prepared = Value(split_answer(prepared.as_text()));
        }
    } else if (!prepared.is_list()) {
        prepared = Value(Value::List{prepared});
    }
    return Query::reply_to(std::move(prepared));
}

std::optional<bool> QueryMultipleChoices::check_reply() {
    const std::optional<bool> valid = check_reply_base();
    if (valid != true) {
        return valid;
    }
    const auto indices = get_answer_indices();
    return std::ranges::all_of(indices, [](const auto& index) { return index.has_value(); });
}

std::vector<std::optional<std::size_t>> QueryMultipleChoices::get_answer_indices() const {
    std::vector<std::optional<std::size_t>> indices;
    for (const Value& answer : reply_answers()) {
        indices.push_back(get_answer_index(answer));
    }
    return indices;
}

// All or nothing: one item that designates no choice makes the whole result absent. Otherwise the
// choices come in answer order, and an item given twice appears twice.
Value QueryMultipleChoices::typed_result(const Value& answer) const {
    const Value::List answers = answer.is_list() ? answer.as_list() : Value::List{answer};
    Value::List picked;
    for (const Value& item : answers) {
        const auto index = get_answer_index(item);
        if (!index) {
            return Value();
        }
        picked.push_back(choices()[*index]);
    }
    return Value(std::move(picked));
}

QueryBoolean::QueryBoolean(Token token, QueryOptions options)
    : QueryChoice(token, with_boolean_limits(std::move(options))) {}

const Value::List& QueryBoolean::default_limits() {
    static const Value::List LIMITS{Value("y"), Value("n")};
    return LIMITS;
}

std::optional<bool> QueryBoolean::check_reply() {
    const std::optional<bool> valid = check_reply_base();
    if (valid != true) {
        return valid;
    }
    return get_reply() && get_answer_meaning(get_reply()->get_answer()).has_value();
}

Value QueryBoolean::typed_result(const Value& answer) const {
    const std::optional<bool> yes = get_answer_meaning(answer);
    return yes ? Value(*yes) : Value();
}

// The limits are consulted before the English words, so a local meaning wins. With ("nai", "ochi")
// the list also holds "n" and "o": "n" is found at position 2 and means yes, while "no" matches no
// limit and falls through to the English word.
std::optional<bool> QueryBoolean::get_answer_meaning(const Value& answer) const {
    if (const auto index = get_answer_index(answer)) {
        return *index % 2 == 0;
    }
    if (!answer.is_text()) {
        return std::nullopt;
    }
    const std::string word = folded(answer.as_text());
    const std::string yes = folded(lang::get_string("words/yes_word", lang::DEFAULT_LOCALE));
    const std::string no = folded(lang::get_string("words/no_word", lang::DEFAULT_LOCALE));
    const auto is_word_or_initial = [&word](std::string_view english) {
        // A blank answer is kept from matching, even against an empty word.
        return !word.empty() &&
               (word == english || word == english.substr(0, unicode::decode_first(english).size));
    };
    if (is_word_or_initial(yes)) {
        return true;
    }
    if (is_word_or_initial(no)) {
        return false;
    }
    return std::nullopt;
}

std::string QueryBoolean::compose_result() const {
    // Shows the first pair only, as in "Continue? (y/n)"; further limits and the added initials
    // are accepted without being shown. Both positions exist because the constructor guarantees
    // two limits.
    const std::string question = fmt::format("{} ({}/{})", get_question(), choices()[0].text_form(),
                                             choices()[1].text_form());
    return fmt::format("{}", fmt::join(result_parts(question, ""), "\n"));
}

}  // namespace tavri::dialogue
