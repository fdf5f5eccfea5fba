/*
 * Builds the messages and debug texts of the dialogue errors that need more than a ready-made
 * string.
 */
#include "dialogue/errors.h"

#include <fmt/format.h>

#include "dialogue/query.h"

namespace tavri::dialogue {

InvalidQueryTypeError::InvalidQueryTypeError(std::string_view explanation, const Value& given,
                                             const Kind& expected)
    : InvalidQueryError(fmt::format("{}: {} expected, {} given.", explanation, expected.name(),
                                    given.kind().name())) {}

// The base is initialised first, so the text form is taken before the explanations are moved into
// the member.
QueriesExecutionAbort::QueriesExecutionAbort(std::vector<std::shared_ptr<Query>> queries,
                                             Value explanations)
    : std::runtime_error(explanations.text_form()),
      m_queries(std::move(queries)),
      m_explanations(std::move(explanations)) {}

// Wraps the query in a list of one and delegates; a null pointer is kept as an entry.
QueriesExecutionAbort::QueriesExecutionAbort(std::shared_ptr<Query> query, Value explanations)
    : QueriesExecutionAbort(std::vector<std::shared_ptr<Query>>{std::move(query)},
                            std::move(explanations)) {}

// A null query is written as "None", so two entries, the second null, read "<...>, None".
std::string QueriesExecutionAbort::debug_form() const {
    std::string queries;
    for (const auto& query : m_queries) {
        queries +=
            (queries.empty() ? "" : ", ") + (query ? query->debug_form() : std::string("None"));
    }
    return fmt::format("<QueriesExecutionAbort, queries=[{}], explanations={}>", queries,
                       m_explanations.debug_form());
}

}  // namespace tavri::dialogue
