#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/value.h"

// The errors of the dialogue. Each carries its user-facing message as what().
namespace tavri::dialogue {

class Query;

class QueryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InvalidReplyError : public QueryError {
public:
    using QueryError::QueryError;
};

class InvalidQueryError : public QueryError {
public:
    using QueryError::QueryError;
};

class QueryMemoryError : public QueryError {
public:
    using QueryError::QueryError;
};

class QueryRepliedError : public QueryError {
public:
    using QueryError::QueryError;
};

// "{explanation}: {expected} expected, {given} given." with the kind names.
class InvalidQueryTypeError : public InvalidQueryError {
public:
    InvalidQueryTypeError(std::string_view explanation, const Value& given, const Kind& expected);
};

class CommunicatorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ends a dialogue at the user's request; no failure. what() is the text form of the explanations.
class QueriesExecutionAbort : public std::runtime_error {
public:
    explicit QueriesExecutionAbort(std::vector<std::shared_ptr<Query>> queries,
                                   Value explanations = {});
    explicit QueriesExecutionAbort(std::shared_ptr<Query> query, Value explanations = {});

    [[nodiscard]] const std::vector<std::shared_ptr<Query>>& get_queries() const {
        return m_queries;
    }
    // The class name, the queries' debug forms joined by ", " and the explanations.
    [[nodiscard]] std::string debug_form() const;

private:
    std::vector<std::shared_ptr<Query>> m_queries;
    Value m_explanations;
};

}  // namespace tavri::dialogue
