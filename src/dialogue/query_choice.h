#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "dialogue/query.h"

// Queries answered by picking among their limits: one item, several items, or yes or no.
namespace tavri::dialogue {

// One item out of the limits, by position from 0 or by name.
class QueryChoice : public Query {
public:
    // Throws InvalidQueryError "QueryChoice called with no choices" without limits.
    QueryChoice(Token token, QueryOptions options);

    [[nodiscard]] QueryClass get_class() const override { return QueryClass::QUERY_CHOICE; }
    [[nodiscard]] std::optional<bool> check_reply() override;
    [[nodiscard]] Value typed_result(const Value& answer) const override;

    // The position the answer (the reply's answer when none is given) designates: a choice
    // equal to it (texts compared lowercased and trimmed, members also by name), else the
    // answer read as an integer within range; absent otherwise.
    [[nodiscard]] std::optional<std::size_t> get_answer_index(
        const std::optional<Value>& answer = std::nullopt) const;

protected:
    [[nodiscard]] std::string compose_result() const override;
    [[nodiscard]] const Value::List& choices() const { return *stored_limits(); }
};

// Several items: positions or names separated by blanks, commas or semicolons, or "all".
class QueryMultipleChoices : public QueryChoice {
public:
    QueryMultipleChoices(Token token, QueryOptions options);

    [[nodiscard]] QueryClass get_class() const override {
        return QueryClass::QUERY_MULTIPLE_CHOICES;
    }
    [[nodiscard]] std::optional<bool> check_reply() override;
    std::shared_ptr<Reply> reply_to(Value answer) override;
    [[nodiscard]] Value typed_result(const Value& answer) const override;

    // The position of each answer of the reply, in answer order.
    [[nodiscard]] std::vector<std::optional<std::size_t>> get_answer_indices() const;
};

// Yes or no: limits at even positions mean yes, at odd positions no. Limits default to
// ("y", "n"); their first letters are added when they all differ. The English words (yes, no,
// y, n) are understood in every locale when they name no limit, so that an answer file
// written once serves every language.
class QueryBoolean : public QueryChoice {
public:
    QueryBoolean(Token token, QueryOptions options);

    [[nodiscard]] static const Value::List& default_limits();

    [[nodiscard]] QueryClass get_class() const override { return QueryClass::QUERY_BOOLEAN; }
    [[nodiscard]] std::optional<bool> check_reply() override;
    [[nodiscard]] Value typed_result(const Value& answer) const override;

    // True for yes, false for no, absent for an answer that is neither.
    [[nodiscard]] std::optional<bool> get_answer_meaning(const Value& answer) const;

protected:
    [[nodiscard]] std::string compose_result() const override;
};

}  // namespace tavri::dialogue
