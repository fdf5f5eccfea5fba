#pragma once

#include "dialogue/query.h"

// Queries with a free answer, and messages that expect none.
namespace tavri::dialogue {

// A free answer; a TEXT query with exactly one limit takes it as a pattern the answer must
// contain a match of (a pattern that does not compile is ignored).
class QueryOpen : public Query {
public:
    QueryOpen(Token token, QueryOptions options) : Query(token, std::move(options)) {}

    [[nodiscard]] QueryClass get_class() const override { return QueryClass::QUERY_OPEN; }
    [[nodiscard]] std::optional<bool> check_reply() override;
};

// A message: any answer acknowledges it, and its result is true.
class Information : public QueryOpen {
public:
    Information(Token token, QueryOptions options);

    [[nodiscard]] QueryClass get_class() const override { return QueryClass::INFORMATION; }
    [[nodiscard]] Value typed_result(const Value& answer) const override;
};

}  // namespace tavri::dialogue
