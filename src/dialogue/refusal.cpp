#include "dialogue/refusal.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ranges>

#include "dialogue/communicator.h"
#include "dialogue/query_choice.h"
#include "dialogue/reply.h"
#include "lang/lang.h"
#include "support/unicode.h"

namespace tavri::dialogue {
namespace {

namespace unicode = support::unicode;

class Words {
public:
    explicit Words(std::string_view locale) : m_locale(locale) {}

    [[nodiscard]] std::string operator()(std::string_view key,
                                         const Replacements& replacements = {}) const {
        const std::string stored = lang::get_string(fmt::format("refusals/{}", key), m_locale);
        return fill_placeholders(stored, replacements).value_or(stored);
    }

    // "a, b or c", in the locale's words.
    [[nodiscard]] std::string list(const std::vector<std::string>& items) const {
        std::string joined;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                joined += (*this)(i + 1 == items.size() ? "last_separator" : "separator");
            }
            joined += items[i];
        }
        return joined;
    }

private:
    std::string m_locale;
};

// What a choice question's answer should have been, by the reply type.
[[nodiscard]] std::string_view what_key(ReplyType reply_type) {
    switch (reply_type) {
        case ReplyType::INSTRUMENT:
            return "what/instrument";
        case ReplyType::ASPECTRATIO:
            return "what/aspect_ratio";
        case ReplyType::GAMEPLATFORM:
            return "what/game_platform";
        case ReplyType::GAMEPADLAYOUT:
            return "what/gamepad_layout";
        case ReplyType::INPUTMODE:
            return "what/input_mode";
        case ReplyType::RENDERMODES:
            return "what/render_mode";
        case ReplyType::NOTE:
            return "what/key";
        default:
            return "what/choice";
    }
}

// The answers of the reply as a list (a single answer is a list of one).
[[nodiscard]] Value::List answers_of(const Reply& reply) {
    const Value& answer = reply.get_answer();
    return answer.is_list() ? answer.as_list() : Value::List{answer};
}

[[nodiscard]] std::string shown(const Value& answer) {
    return unicode::escape_controls(answer.text_form());
}

struct Refusal {
    std::string problem;
    std::string accepted;  // empty: the problem says it all
};

[[nodiscard]] Refusal choice_refusal(const QueryChoice& query, const Value::List& answers,
                                     const Words& words) {
    const std::vector<std::string> choices = choice_words(query);
    if (query.get_class() == QueryClass::QUERY_BOOLEAN) {
        return {
            words("not_a", {{"answer", shown(answers.front())}, {"what", words("what/yes_no")}}),
            words("accepted/yes_no", {{"yes", choices.at(0)}, {"no", choices.at(1)}})};
    }
    const bool several = query.get_class() == QueryClass::QUERY_MULTIPLE_CHOICES;
    const auto refused = std::ranges::find_if(
        answers, [&query](const Value& answer) { return !query.get_answer_index(answer); });
    const Replacements accepted{{"choices", words.list(choices)},
                                {"last", fmt::format("{}", choices.size() - 1)}};
    return {
        words("not_a", {{"answer", shown(refused == answers.end() ? answers.front() : *refused)},
                        {"what", words(what_key(query.get_reply_type()))}}),
        words(several ? "accepted/choices" : "accepted/choice", accepted)};
}

[[nodiscard]] Refusal number_refusal(const Query& query, const Value& answer, const Words& words) {
    const std::optional<Value::List> limits = query.get_limits();
    const bool bounded =
        limits && !limits->empty() && std::ranges::all_of(*limits, &Value::is_number);
    if (!bounded) {
        return {words("not_a", {{"answer", shown(answer)}, {"what", words("what/number")}}), ""};
    }
    const auto [lowest, highest] =
        std::ranges::minmax(*limits | std::views::transform(&Value::as_number));
    const bool whole = std::ranges::all_of(*limits, &Value::is_integer);
    const Replacements range{{"lowest", fmt::format("{}", lowest)},
                             {"highest", fmt::format("{}", highest)}};
    const std::string accepted = words(whole ? "accepted/whole_number" : "accepted/number", range);
    const std::optional<Value> number = read_number(answer);
    if (!number) {
        return {words("not_a", {{"answer", shown(answer)}, {"what", words("what/number")}}),
                accepted};
    }
    const double value = number->as_number();
    if (whole && std::trunc(value) != value) {
        return {words("not_a", {{"answer", shown(answer)}, {"what", words("what/whole_number")}}),
                accepted};
    }
    return {words("out_of_range", {{"answer", shown(answer)}}), accepted};
}

[[nodiscard]] Refusal file_refusal(const Query& query, const Value& answer, const Words& words) {
    std::string folder;
    if (const std::optional<Value::List> limits = query.get_limits()) {
        for (const Value& limit : *limits) {
            if (limit.is_text() && folder.empty()) {
                folder = limit.as_text();
            }
        }
    }
    return {words("no_file", {{"answer", shown(answer)}}),
            folder.empty() ? std::string() : words("accepted/file", {{"folder", folder}})};
}

[[nodiscard]] Refusal refusal_of(Query& query, const Reply& reply, const Words& words) {
    const Value::List answers = answers_of(reply);
    const bool blank = answers.empty() || std::ranges::all_of(answers, &Query::is_blank);
    const auto* choice = dynamic_cast<const QueryChoice*>(&query);
    if (blank) {
        if (choice != nullptr) {
            Refusal refusal = choice_refusal(*choice, {Value("")}, words);
            refusal.problem = words("needed");
            return refusal;
        }
        return {words("needed"), ""};
    }
    if (choice != nullptr) {
        return choice_refusal(*choice, answers, words);
    }
    if (get_category(query.get_reply_type()) == ReplyCategory::NUMBER) {
        return number_refusal(query, answers.front(), words);
    }
    if (query.get_reply_type() == ReplyType::FILEPATH) {
        return file_refusal(query, answers.front(), words);
    }
    return {words("not_accepted", {{"answer", shown(answers.front())}}), ""};
}

}  // namespace

std::vector<std::string> choice_words(const Query& query) {
    std::vector<std::string> words;
    if (const std::optional<Value::List> limits = query.get_limits()) {
        for (const Value& choice : *limits) {
            words.push_back(choice.is_enum() ? model::answer_word(choice.as_enum())
                                             : choice.text_form());
        }
    }
    return words;
}

std::optional<std::string> refusal_reason(Query& query, std::string_view locale) {
    const std::shared_ptr<Reply>& reply = query.get_reply();
    if (!reply || query.get_help_required() || query.get_reply_validity() != false) {
        return std::nullopt;
    }
    const Words words(locale);
    const Refusal refusal = refusal_of(query, *reply, words);
    if (refusal.accepted.empty()) {
        return refusal.problem;
    }
    return words("line", {{"problem", refusal.problem}, {"accepted", refusal.accepted}});
}

std::string question_again(const Query& query) {
    const std::optional<Value::List> limits = query.get_limits();
    if (!query.is_choice() || query.get_class() == QueryClass::QUERY_BOOLEAN || !limits ||
        limits->size() <= SHORT_MENU) {
        return query.get_result();
    }
    return query.get_question();
}

}  // namespace tavri::dialogue
