/*
 * Keeps queries in one ordered list and finds, removes or reorders them. A search works on a copy
 * of that list: filters first, then the sort, then the criterion, so a position refers to the
 * filtered and sorted result and not to the store. The list may hold the same query more than
 * once, but never null, because store refuses it and the other methods dereference without a test.
 * Removal picks its targets through the same searches, then takes them out of the real list. The
 * sort by prerequisites replaces the list only once a complete order is found.
 */
#include "dialogue/query_memory.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "dialogue/errors.h"
#include "dialogue/reply.h"
#include "support/output.h"
#include "support/regex.h"
#include "support/unicode.h"

namespace tavri::dialogue {
namespace {

namespace unicode = support::unicode;

// Merges several lambdas into one object, so that std::visit picks the one whose parameter fits
// the alternative held.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

// Read in both directions, by filter_name and filter_by_name. A new Filter needs an entry here as
// well as a case in passes, since filter_name uses what it finds without testing for the end.
constexpr std::array<std::pair<Filter, std::string_view>, 11> FILTER_NAMES{{
    {Filter::REPLIED, "replied"},
    {Filter::SENT, "sent"},
    {Filter::UNREPLIED, "unreplied"},
    {Filter::UNSENT, "unsent"},
    {Filter::VALID_REPLY, "valid_reply"},
    {Filter::INVALID_REPLY, "invalid_reply"},
    {Filter::UNSATISFIED, "unsatisfied"},
    {Filter::FROM_ME, "from_me"},
    {Filter::TO_ME, "to_me"},
    {Filter::INFORMATION, "information"},
    {Filter::QUERY, "query"},
}};

// The fields of a query that hold text, as they stand.
std::vector<std::string> text_fields(const Query& query) {
    std::vector<std::string> fields{query.get_name()};
    for (const Locutor* locutor : {&query.get_sender(), &query.get_recipient()}) {
        // Only locutors given as text take part in text searches; a puppet adds no field.
        if (locutor->text() != nullptr) {
            fields.push_back(*locutor->text());
        }
    }
    // Absent texts are added as empty strings, because the getters read them so.
    for (const std::string* text :
         {&query.get_question(), &query.get_foreword(), &query.get_afterword(),
          &query.get_help_text(), &query.get_input_tip()}) {
        fields.push_back(*text);
    }
    fields.push_back(query.get_identifier());
    fields.push_back(query.get_result());
    if (query.get_default_answer().is_text()) {
        fields.push_back(query.get_default_answer().as_text());
    }
    return fields;
}

// The comparison is exact: case and surrounding blanks count, and the whole field must be equal.
bool has_text_field_equal(const Query& query, const std::string& text) {
    const std::vector<std::string> fields = text_fields(query);
    return std::ranges::find(fields, text) != fields.end();
}

// The field is lowercased and trimmed just as find_by_text does with the pattern; the two must
// stay alike for case to be ignored.
bool has_text_field_matching(const Query& query, const support::Regex& pattern) {
    return std::ranges::any_of(text_fields(query), [&](const std::string& field) {
        return pattern.search(unicode::to_lower(unicode::trim(field))).has_value();
    });
}

// The default answer is the only field of a query compared with an enum member.
bool has_field_equal(const Query& query, const EnumValue& member) {
    return query.get_default_answer() == Value(member);
}

// Texts are compared with the text fields; when none is equal, the text (lowercased and
// trimmed) is a pattern searched in them. A pattern that does not compile finds nothing.
std::vector<QueryPtr> find_by_text(const std::vector<QueryPtr>& queries, const std::string& text) {
    std::vector<QueryPtr> found;
    std::ranges::copy_if(queries, std::back_inserter(found),
                         [&](const QueryPtr& query) { return has_text_field_equal(*query, text); });
    // An exact match hides the pattern matches. If one query is named "color" and another asks
    // "Which color?", searching "color" returns only the first.
    if (!found.empty()) {
        return found;
    }
    try {
        const support::Regex pattern(unicode::to_lower(unicode::trim(text)));
        std::ranges::copy_if(queries, std::back_inserter(found), [&](const QueryPtr& query) {
            return has_text_field_matching(*query, pattern);
        });
    } catch (const std::invalid_argument&) {
        // Also discards what was collected if the exception came after the copying had begun.
        found.clear();
    }
    return found;
}

// Queries with equal keys keep their previous relative order. The key is computed again at each
// comparison, so it should stay cheap and free of side effects.
template <class Key>
void sort_stably(std::vector<QueryPtr>& queries, Key key) {
    std::ranges::stable_sort(
        queries, [&](const QueryPtr& a, const QueryPtr& b) { return key(*a) < key(*b); });
}

void sort_by(std::vector<QueryPtr>& queries, SortKey key) {
    switch (key) {
        case SortKey::NONE:
            break;
        case SortKey::DATE:
            // An absent time compares less than any number, so unsent queries come first and the
            // latest sent comes last. recall_last_sent and erase_repeated depend on this.
            sort_stably(queries, [](const Query& q) { return q.get_sent_time(); });
            break;
        case SortKey::NAME:
            sort_stably(queries, [](const Query& q) { return q.get_name(); });
            break;
        case SortKey::IDENTIFIER:
            sort_stably(queries, [](const Query& q) { return q.get_identifier(); });
            break;
        case SortKey::QUESTION:
            sort_stably(queries, [](const Query& q) { return q.get_question(); });
            break;
        case SortKey::SENDER:
            sort_stably(queries, [](const Query& q) { return q.get_sender().name(); });
            break;
        case SortKey::RECIPIENT:
            sort_stably(queries, [](const Query& q) { return q.get_recipient().name(); });
            break;
    }
}

// The test takes a non-const Query because get_reply_validity may evaluate the reply again. It is
// a plain function pointer, so the lambdas passed in cannot capture anything.
std::vector<QueryPtr> keep(std::vector<QueryPtr> queries, bool (*test)(Query&)) {
    std::erase_if(queries, [&](const QueryPtr& query) { return !test(*query); });
    return queries;
}

}  // namespace

std::string_view filter_name(Filter filter) {
    return std::ranges::find(FILTER_NAMES, filter, &std::pair<Filter, std::string_view>::first)
        ->second;
}

// The name must match exactly, case included; an unknown name gives an absent result.
std::optional<Filter> filter_by_name(std::string_view name) {
    const auto* found =
        std::ranges::find(FILTER_NAMES, name, &std::pair<Filter, std::string_view>::second);
    return found != FILTER_NAMES.end() ? std::optional<Filter>(found->first) : std::nullopt;
}

// An empty text counts as no criterion. recall then returns whatever passes the filters, while
// erase refuses to act.
bool Criterion::selects_all() const {
    const auto* text = std::get_if<std::string>(&m_data);
    return std::holds_alternative<std::monostate>(m_data) || (text != nullptr && text->empty());
}

// The owner is compared by address in the FROM_ME and TO_ME filters and is not dereferenced here.
// It may be null, in which case neither filter lets anything through.
QueryMemory::QueryMemory(const Puppet* owner, std::optional<std::string> topic)
    : m_owner(owner), m_topic(std::move(topic)) {}

std::string QueryMemory::debug_form() const {
    return fmt::format("<QueryMemory{}, {} queries>", m_topic ? ", topic=" + *m_topic : "",
                       m_queries.size());
}

// A query already present is added again. The methods that count, remove or sort allow for such
// repeats.
bool QueryMemory::store(const QueryPtr& query) {
    if (!query) {
        throw InvalidQueryError("cannot store nothing in memory, only Query are supported");
    }
    m_queries.push_back(query);
    return true;
}

// Stores one by one, so if an entry is null the exception leaves the earlier ones stored.
bool QueryMemory::store(const std::vector<QueryPtr>& queries) {
    for (const QueryPtr& query : queries) {
        store(query);
    }
    return true;
}

bool QueryMemory::passes(const QueryPtr& query, Filter filter) const {
    switch (filter) {
        case Filter::REPLIED:
            return query->get_is_replied();
        case Filter::SENT:
            return query->get_is_sent();
        case Filter::UNREPLIED:
            return !query->get_is_replied();
        case Filter::UNSENT:
            return !query->get_is_sent();
        case Filter::VALID_REPLY:
            return query->get_reply_validity() == true;
        case Filter::INVALID_REPLY:
            // An absent validity also differs from true, so a query without reply passes this
            // filter. recall_by_invalid_reply is narrower: it requires the replied flag too.
            return query->get_reply_validity() != true;
        case Filter::UNSATISFIED:
            return !query->get_is_replied() || query->get_reply_validity() != true;
        case Filter::FROM_ME:
            return m_owner != nullptr && query->get_sender().puppet() == m_owner;
        case Filter::TO_ME:
            return m_owner != nullptr && query->get_recipient().puppet() == m_owner;
        case Filter::INFORMATION:
            return !query->get_expect_reply();
        case Filter::QUERY:
            return query->get_expect_reply();
    }
    return false;
}

std::vector<QueryPtr> QueryMemory::recall_filtered(const RecallOptions& options) const {
    // A copy, so filtering and sorting leave the order of the store untouched. The queries
    // themselves are shared, not copied.
    std::vector<QueryPtr> queries = m_queries;
    // Filters are cumulative: a query must pass each of them, and opposite ones such as SENT and
    // UNSENT leave nothing.
    for (const Filter filter : options.filters) {
        std::erase_if(queries, [&](const QueryPtr& query) { return !passes(query, filter); });
    }
    sort_by(queries, options.sort_by);
    return queries;
}

// The filters and the sort have been applied by the time the criterion is looked at. The lambdas
// all return a list of the same type, as std::visit requires.
std::vector<QueryPtr> QueryMemory::recall(const Criterion& criterion,
                                          const RecallOptions& options) const {
    std::vector<QueryPtr> queries = recall_filtered(options);
    if (criterion.selects_all()) {
        return queries;
    }
    return std::visit(
        Overloaded{
            [&](std::monostate) { return queries; },
            [&](std::int64_t position) {
                const auto size = static_cast<std::int64_t>(queries.size());
                // Negative positions count from the end. Among 5 queries, -1 gives 4, the last
                // one; -6 gives -1, which is out of range and yields an empty list.
                const std::int64_t at = position < 0 ? size + position : position;
                return at >= 0 && at < size
                           ? std::vector<QueryPtr>{queries[static_cast<std::size_t>(at)]}
                           : std::vector<QueryPtr>{};
            },
            [&](const QueryPtr& query) {
                // Compares pointers, not contents, and returns the query once even if it is stored
                // several times.
                return std::ranges::find(queries, query) != queries.end()
                           ? std::vector<QueryPtr>{query}
                           : std::vector<QueryPtr>{};
            },
            [&](ReplyType type) {
                std::erase_if(queries, [&](const QueryPtr& query) {
                    return query->get_reply_type() != type;
                });
                return queries;
            },
            [&](const std::string& text) { return find_by_text(queries, text); },
            [&](const EnumValue& member) {
                std::erase_if(queries, [&](const QueryPtr& query) {
                    return !has_field_equal(*query, member);
                });
                return queries;
            },
        },
        criterion.data());
}

// First in the order recall_filtered returns, or null when nothing passes the filters.
QueryPtr QueryMemory::recall_first(const std::vector<Filter>& filters) const {
    const auto queries = recall_filtered({.filters = filters});
    return queries.empty() ? nullptr : queries.front();
}

QueryPtr QueryMemory::recall_last(const std::vector<Filter>& filters) const {
    const auto queries = recall_filtered({.filters = filters});
    return queries.empty() ? nullptr : queries.back();
}

// Unsent queries sort before sent ones, so an unsent one is returned only when no sent query
// passes the filters.
QueryPtr QueryMemory::recall_last_sent(const std::vector<Filter>& filters) const {
    const auto queries = recall_filtered({.filters = filters, .sort_by = SortKey::DATE});
    return queries.empty() ? nullptr : queries.back();
}

std::vector<QueryPtr> QueryMemory::recall_by_identifier(std::string_view identifier,
                                                        const RecallOptions& options) const {
    // Only the text asked for is normalised; the stored identifier is compared as it stands and in
    // full, so a shortened identifier finds nothing.
    const std::string wanted = unicode::to_lower(unicode::trim(identifier));
    std::vector<QueryPtr> queries = recall_filtered(options);
    std::erase_if(queries,
                  [&](const QueryPtr& query) { return query->get_identifier() != wanted; });
    return queries;
}

// The sender is tested after the criterion. A position therefore counts among the queries of all
// senders: position 0 gives an empty list when the first query comes from someone else.
std::vector<QueryPtr> QueryMemory::recall_by_sender(const Locutor& sender,
                                                    const Criterion& criterion,
                                                    const RecallOptions& options) const {
    std::vector<QueryPtr> queries = recall(criterion, options);
    std::erase_if(queries, [&](const QueryPtr& query) { return query->get_sender() != sender; });
    return queries;
}

// Works in the same order as recall_by_sender, so a position criterion is resolved before the
// recipient is looked at.
std::vector<QueryPtr> QueryMemory::recall_by_recipient(const Locutor& recipient,
                                                       const Criterion& criterion,
                                                       const RecallOptions& options) const {
    std::vector<QueryPtr> queries = recall(criterion, options);
    std::erase_if(queries,
                  [&](const QueryPtr& query) { return query->get_recipient() != recipient; });
    return queries;
}

// The condition is added to the filters in the options and does not replace them. The same holds
// for the similar methods that follow.
std::vector<QueryPtr> QueryMemory::recall_information(const RecallOptions& options) const {
    return keep(recall_filtered(options), [](Query& query) { return !query.get_expect_reply(); });
}

std::vector<QueryPtr> QueryMemory::recall_unsent(const RecallOptions& options) const {
    return keep(recall_filtered(options), [](Query& query) { return !query.get_is_sent(); });
}

std::vector<QueryPtr> QueryMemory::recall_replied(const RecallOptions& options) const {
    return keep(recall_filtered(options), [](Query& query) { return query.get_is_replied(); });
}

std::vector<QueryPtr> QueryMemory::recall_unreplied(const RecallOptions& options) const {
    return keep(recall_filtered(options), [](Query& query) { return !query.get_is_replied(); });
}

std::vector<QueryPtr> QueryMemory::recall_by_invalid_reply(const RecallOptions& options) const {
    return keep(recall_filtered(options), [](Query& query) {
        return query.get_is_replied() && query.get_reply_validity() != true;
    });
}

// Gathers what still needs an answer: queries not marked replied, and those whose reply is not
// valid. The validity is evaluated only when the replied flag is set.
std::vector<QueryPtr> QueryMemory::recall_unsatisfied(const RecallOptions& options) const {
    return keep(recall_filtered(options), [](Query& query) {
        return !query.get_is_replied() || query.get_reply_validity() != true;
    });
}

// Absent means that fewer than two queries passed the filters, so nothing could repeat; an empty
// list means that they were compared and no identifier occurred twice.
std::optional<std::vector<QueryPtr>> QueryMemory::recall_repeated(
    const RecallOptions& options) const {
    std::vector<QueryPtr> queries = recall_filtered(options);
    if (queries.size() < 2) {
        return std::nullopt;
    }
    std::map<std::string, std::size_t> counts;
    for (const QueryPtr& query : queries) {
        ++counts[query->get_identifier()];
    }
    // The counts must be complete before anything is dropped. Identifiers a, b, a, c count 2, 1,
    // 1, so both queries with identifier a stay. Only queries that passed the filters are counted.
    std::erase_if(queries,
                  [&](const QueryPtr& query) { return counts[query->get_identifier()] < 2; });
    return queries;
}

bool QueryMemory::has_query(const Criterion& criterion, const std::vector<Filter>& filters) const {
    return !recall(criterion, {.filters = filters}).empty();
}

// Takes out the first occurrence only. A search that returns a query twice leads to two calls,
// which remove two occurrences. A query no longer stored is ignored.
void QueryMemory::remove_one(const QueryPtr& query) {
    if (const auto found = std::ranges::find(m_queries, query); found != m_queries.end()) {
        m_queries.erase(found);
    }
}

// False is returned only for a criterion that selects everything; emptying the store is left to
// erase_all. True means that the criterion was accepted, even if nothing matched it.
bool QueryMemory::erase(const Criterion& criterion, const std::vector<Filter>& filters) {
    if (const auto* query = std::get_if<QueryPtr>(&criterion.data())) {
        const auto filtered = recall_filtered({.filters = filters});
        if (std::ranges::find(filtered, *query) != filtered.end()) {
            // A query given directly loses all its occurrences at once, provided that it passes
            // the filters.
            std::erase(m_queries, *query);
            return true;
        }
    }
    if (criterion.selects_all()) {
        return false;
    }
    // The loop runs over the separate list returned by recall, so erasing from the store does not
    // disturb it.
    for (const QueryPtr& query : recall(criterion, {.filters = filters})) {
        remove_one(query);
    }
    return true;
}

bool QueryMemory::erase_all() {
    m_queries.clear();
    return true;
}

bool QueryMemory::erase_repeated(const std::vector<Filter>& filters) {
    auto repeated = recall_repeated({.filters = filters});
    // A list that is present may still be empty, and pop_back on an empty list is undefined.
    if (!repeated || repeated->size() < 2) {
        return false;
    }
    // For one identifier with copies sent at 20, never sent and sent at 10, the order becomes
    // unsent, 10, 20. The copy sent at 20 leaves the removal list and so remains in the store.
    sort_by(*repeated, SortKey::DATE);
    repeated->pop_back();  // the one sent last stays
    for (const QueryPtr& query : *repeated) {
        remove_one(query);
    }
    return true;
}

// Only unreplied queries are considered for removal, so repeats that already have their answer are
// kept. The removal comes first so that the sort works on the reduced list; if the sort throws,
// the removal has already taken place.
void QueryMemory::clean() {
    erase_repeated({Filter::UNREPLIED});
    topological_sort();
}

// Only reorders the store; nothing is removed or written out here.
void QueryMemory::flush() {
    topological_sort();
}

// Reorders the store itself, unlike a sorted recall. The reference returned is to the live list
// and shows later changes.
const std::vector<QueryPtr>& QueryMemory::chronological_sort() {
    sort_by(m_queries, SortKey::DATE);
    return m_queries;
}

// Places queries whose prerequisites are all placed, then releases those waiting for them. For the
// store (B, A) where B needs A, pending is (1, 0): A is placed first, B drops to 0 and follows. A
// prerequisite that is not stored is never placed, so with two or more queries in the store the
// one waiting for it ends in an exception.
const std::vector<QueryPtr>& QueryMemory::topological_sort() {
    const std::size_t count = m_queries.size();
    if (count <= 1) {
        return m_queries;
    }
    // Positions in the store stand for the queries, so that a query stored twice is placed twice.
    // Each position waits for its prerequisites, one occurrence of a query per placement of it;
    // the index of dependants keeps the sort linear in the number of prerequisites.
    struct Waiting {
        std::size_t position;
        std::size_t occurrences;
    };
    std::unordered_map<const Query*, std::vector<Waiting>> dependants;
    // Number of prerequisites still to be placed for each position; a position becomes ready when
    // its number reaches 0.
    std::vector<std::size_t> pending(count);
    // First in, first out, so queries without prerequisites keep their relative order.
    std::deque<std::size_t> ready;
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<QueryPtr>& prerequisites = m_queries[i]->get_prerequisites();
        pending[i] = prerequisites.size();
        if (pending[i] == 0) {
            ready.push_back(i);
        }
        for (const QueryPtr& prerequisite : prerequisites) {
            std::vector<Waiting>& waiting = dependants[prerequisite.get()];
            // Positions are visited in increasing order, so an entry for this one can only be the
            // last. A prerequisite listed twice raises its occurrences to 2 and then needs two
            // placements of that query.
            if (!waiting.empty() && waiting.back().position == i) {
                ++waiting.back().occurrences;
            } else {
                waiting.push_back({i, 1});
            }
        }
    }
    // No query can start. A cycle does this, and so does a store where each query waits for
    // something.
    if (ready.empty()) {
        throw QueryMemoryError("Queries have a circular dependency");
    }
    std::vector<QueryPtr> sorted;
    sorted.reserve(count);
    std::size_t passes = 0;
    // A position enters the queue at most once, so the loop ends within count passes; the second
    // condition is a further bound.
    while (!ready.empty() && passes < count * count) {
        ++passes;
        const QueryPtr& placed = m_queries[ready.front()];
        ready.pop_front();
        sorted.push_back(placed);
        const auto found = dependants.find(placed.get());
        if (found == dependants.end()) {
            continue;
        }
        for (Waiting& waiting : found->second) {
            // When a query is stored twice but needed once, its second placement arrives here with
            // nothing left to release. Without this test pending would be lowered once too often
            // and, being unsigned, wrap around.
            if (waiting.occurrences == 0) {
                continue;
            }
            --waiting.occurrences;
            if (--pending[waiting.position] == 0) {
                ready.push_back(waiting.position);
            }
        }
    }
    // Queries in a cycle, or behind one, never become ready and are absent from the result. The
    // store has not been touched yet, so its previous order survives the exception.
    if (sorted.size() != count) {
        throw QueryMemoryError(fmt::format("Topological sort has failed at i={}", passes));
    }
    m_queries = std::move(sorted);
    return m_queries;
}

void QueryMemory::print_out(const Criterion& criterion, const RecallOptions& options) const {
    const std::vector<QueryPtr> queries = recall(criterion, options);
    if (queries.empty()) {
        support::print("No query found in memory.\n");
        return;
    }
    // The heading gives the size of the whole store, while the numbers below count the queries
    // recalled, from 0. The two can therefore differ.
    std::string text = debug_form() + "\n";
    for (std::size_t i = 0; i < queries.size(); ++i) {
        text += fmt::format("----query#{}----\n{}\n---------------\n", i, queries[i]->debug_form());
    }
    support::print(text);
}

}  // namespace tavri::dialogue
