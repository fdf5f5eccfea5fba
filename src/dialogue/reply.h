#pragma once

#include <optional>
#include <string>

#include "dialogue/value.h"

// The answer attached to a query, with its validity and typed result.
namespace tavri::dialogue {

class Query;

class Reply {
public:
    // Throws InvalidReplyError when there is no query. The query is not owned: it holds the
    // reply and outlives it in every use the dialogue makes.
    Reply(Query* query, Value answer);

    // The sanitised answer.
    [[nodiscard]] const Value& get_answer() const { return m_answer; }
    // A stored true at once; otherwise judged again by the query and stored.
    [[nodiscard]] std::optional<bool> get_validity();
    // The validity as last judged, without judging again.
    [[nodiscard]] std::optional<bool> peek_validity() const { return m_is_valid; }
    // Computes the typed result: absent for an invalid answer.
    const Value& build_result();
    // The typed result, built when still absent.
    [[nodiscard]] const Value& get_result();

    [[nodiscard]] std::string debug_form() const;

private:
    Query* m_query;
    Value m_answer;
    Value m_result;
    std::optional<bool> m_is_valid;
};

}  // namespace tavri::dialogue
