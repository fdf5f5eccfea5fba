#pragma once

#include <optional>
#include <vector>

#include "dialogue/query.h"
#include "dialogue/reply.h"
#include "dialogue/value.h"
#include "model/modes.h"

// Reading the answers of the sheet maker's questions.
namespace tavri::maker {

// The result of the query's reply; absent without a query or a reply.
[[nodiscard]] inline dialogue::Value result_of(const dialogue::QueryPtr& query) {
    if (!query || !query->get_reply()) {
        return {};
    }
    return query->get_reply()->get_result();
}

// The result as a member of E; absent when it is not one.
template <class E>
[[nodiscard]] std::optional<E> mode_result(const dialogue::QueryPtr& query) {
    return result_of(query).as_mode<E>();
}

// The members as the limits of a choice question.
template <class E>
[[nodiscard]] dialogue::Value::List as_limits(const std::vector<E>& members) {
    dialogue::Value::List limits;
    for (const E member : members) {
        limits.emplace_back(model::EnumValue::of(member));
    }
    return limits;
}

}  // namespace tavri::maker
