#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dialogue/query.h"

// The ordered store of the queries a puppet has sent and received.
namespace tavri::dialogue {

class Puppet;

// Named filters: each keeps the queries for which its test holds.
enum class Filter {
    REPLIED,        // replied
    SENT,           // sent
    UNREPLIED,      // not replied
    UNSENT,         // not sent
    VALID_REPLY,    // reply validity true
    INVALID_REPLY,  // reply validity not true (false, or no reply)
    UNSATISFIED,    // not replied, or reply validity not true
    FROM_ME,        // sent by the owner
    TO_ME,          // addressed to the owner
    INFORMATION,    // expects no reply
    QUERY,          // expects a reply
};

// Sort keys; NONE keeps the order. Sorting is stable; unsent queries come before sent ones
// under DATE, and puppets are ordered by name.
enum class SortKey { NONE, DATE, NAME, IDENTIFIER, QUESTION, SENDER, RECIPIENT };

struct RecallOptions {
    std::vector<Filter> filters;  // a query must pass every one
    SortKey sort_by = SortKey::NONE;
};

// What to look for: nothing (everything), a position (negative from the end), a query, a
// reply type, a text (a field equal to it, else a pattern searched in the text fields), or
// an enumeration member.
class Criterion {
public:
    Criterion() = default;
    Criterion(std::nullopt_t) {}
    Criterion(int position) : m_data(static_cast<std::int64_t>(position)) {}
    Criterion(std::int64_t position) : m_data(position) {}
    template <std::derived_from<Query> T>
    Criterion(std::shared_ptr<T> query) : m_data(QueryPtr(std::move(query))) {}
    Criterion(ReplyType type) : m_data(type) {}
    Criterion(std::string text) : m_data(std::move(text)) {}
    Criterion(std::string_view text) : m_data(std::string(text)) {}
    Criterion(const char* text) : m_data(std::string(text)) {}
    Criterion(EnumValue member) : m_data(member) {}

    // No criterion, or the empty text.
    [[nodiscard]] bool selects_all() const;
    [[nodiscard]] const auto& data() const { return m_data; }

private:
    std::variant<std::monostate, std::int64_t, QueryPtr, ReplyType, std::string, EnumValue> m_data;
};

class QueryMemory {
public:
    // The owner is not owned; it may be null (then nothing is from or to it).
    explicit QueryMemory(const Puppet* owner, std::optional<std::string> topic = std::nullopt);

    [[nodiscard]] std::size_t size() const { return m_queries.size(); }
    [[nodiscard]] const std::vector<QueryPtr>& queries() const { return m_queries; }
    // The class name, the topic when there is one, and the number of stored queries.
    [[nodiscard]] std::string debug_form() const;

    // Appends; throws InvalidQueryError for a null query.
    bool store(const QueryPtr& query);
    bool store(const std::vector<QueryPtr>& queries);

    [[nodiscard]] std::vector<QueryPtr> recall_filtered(const RecallOptions& options = {}) const;
    [[nodiscard]] std::vector<QueryPtr> recall(const Criterion& criterion = {},
                                               const RecallOptions& options = {}) const;
    [[nodiscard]] QueryPtr recall_first(const std::vector<Filter>& filters = {}) const;
    [[nodiscard]] QueryPtr recall_last(const std::vector<Filter>& filters = {}) const;
    [[nodiscard]] QueryPtr recall_last_sent(const std::vector<Filter>& filters = {}) const;
    [[nodiscard]] std::vector<QueryPtr> recall_by_identifier(
        std::string_view identifier, const RecallOptions& options = {}) const;
    [[nodiscard]] std::vector<QueryPtr> recall_by_sender(const Locutor& sender,
                                                         const Criterion& criterion = {},
                                                         const RecallOptions& options = {}) const;
    [[nodiscard]] std::vector<QueryPtr> recall_by_recipient(
        const Locutor& recipient, const Criterion& criterion = {},
        const RecallOptions& options = {}) const;
    [[nodiscard]] std::vector<QueryPtr> recall_information(const RecallOptions& options = {}) const;
    [[nodiscard]] std::vector<QueryPtr> recall_unsent(const RecallOptions& options = {}) const;
    [[nodiscard]] std::vector<QueryPtr> recall_replied(const RecallOptions& options = {}) const;
    [[nodiscard]] std::vector<QueryPtr> recall_unreplied(const RecallOptions& options = {}) const;
    [[nodiscard]] std::vector<QueryPtr> recall_by_invalid_reply(
        const RecallOptions& options = {}) const;
    [[nodiscard]] std::vector<QueryPtr> recall_unsatisfied(const RecallOptions& options = {}) const;
    // The queries whose identifier occurs at least twice, in list order; absent when fewer
    // than two queries pass the filters.
    [[nodiscard]] std::optional<std::vector<QueryPtr>> recall_repeated(
        const RecallOptions& options = {}) const;
    [[nodiscard]] bool has_query(const Criterion& criterion = {},
                                 const std::vector<Filter>& filters = {}) const;

    // Removes the query given as criterion, or every query recall finds for it; false (and
    // nothing removed) without criterion.
    bool erase(const Criterion& criterion = {}, const std::vector<Filter>& filters = {});
    bool erase_all();
    // Keeps only the latest sent of the repeated queries; false when there are none.
    bool erase_repeated(const std::vector<Filter>& filters = {});

    // Drops the earlier repeats among the unreplied queries, then sorts topologically.
    void clean();
    // Sorts topologically; removes nothing.
    void flush();
    // Stable sort by sent time; returns the new order.
    const std::vector<QueryPtr>& chronological_sort();
    // Puts every query after its prerequisites; returns the new order. Throws
    // QueryMemoryError (order unchanged) when no query is free of prerequisites or when some
    // query cannot be placed (a prerequisite outside this memory, or a cycle).
    const std::vector<QueryPtr>& topological_sort();

    // Prints the queries recall finds, with their debug forms.
    void print_out(const Criterion& criterion = {}, const RecallOptions& options = {}) const;

private:
    [[nodiscard]] bool passes(const QueryPtr& query, Filter filter) const;
    void remove_one(const QueryPtr& query);

    const Puppet* m_owner;
    std::optional<std::string> m_topic;
    std::vector<QueryPtr> m_queries;
};

// "replied", "valid_reply"... and back; absent for a name outside the table.
[[nodiscard]] std::string_view filter_name(Filter filter);
[[nodiscard]] std::optional<Filter> filter_by_name(std::string_view name);

}  // namespace tavri::dialogue
