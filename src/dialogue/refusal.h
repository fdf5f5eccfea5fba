#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/query.h"

// What a user is told when an answer is refused: one line, in the user's language, saying why
// and what the question takes; then the question again, without a long menu the line already
// lists.
namespace tavri::dialogue {

// A menu of more choices than this is not shown again after a refused answer.
inline constexpr std::size_t SHORT_MENU = 5;

// Why the query's reply was refused ("'guitar' is not an instrument: harp or drum, or a
// number from 0 to 1"), in the locale's words. Absent when there is no reply, when it is
// valid, or when it asked for help.
[[nodiscard]] std::optional<std::string> refusal_reason(Query& query, std::string_view locale);

// The question to ask again after a refused answer: the whole question, or only its question
// line for a menu of more than SHORT_MENU choices.
[[nodiscard]] std::string question_again(const Query& query);

// The words a user may type for the choices of a choice query, in order: a member's answer
// word (model::answer_word), any other choice's text form.
[[nodiscard]] std::vector<std::string> choice_words(const Query& query);

}  // namespace tavri::dialogue
