#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/query.h"
#include "dialogue/query_memory.h"
#include "dialogue/query_stock.h"

// A puppet's link to the dialogue: it builds stock queries in the puppet's language, sends
// and stores them, takes in the queries sent to the puppet, and turns queries and results into
// the forms each front end shows.
namespace tavri::dialogue {

class Puppet;
class Reply;

// Placeholder name → text.
using Replacements = std::map<std::string, std::string, std::less<>>;

// Construction fields set on top of a stock definition when it is sent (never formatted).
struct QueryOverrides {
    std::optional<Value> limits{};
    std::optional<Value> default_answer{};
    std::optional<std::vector<QueryPtr>> prerequisites{};
    std::optional<std::string> question{};
    std::optional<std::string> foreword{};
    std::optional<std::string> afterword{};
    std::optional<std::string> help_text{};
    std::optional<std::string> input_tip{};
    std::optional<ReplyType> reply_type{};
    std::optional<bool> expect_long_answer{};
};

class Communicator {
public:
    // The owner owns the communicator and must have its name and locale ready. The stock
    // table is built now, for the locale settled here.
    Communicator(Puppet& owner, std::string_view locale);

    // The class name, the owner's name and the number of stored queries.
    [[nodiscard]] std::string debug_form() const;

    [[nodiscard]] QueryMemory& memory() { return m_memory; }
    [[nodiscard]] const QueryMemory& memory() const { return m_memory; }
    [[nodiscard]] const std::string& get_name() const { return m_name; }
    [[nodiscard]] const std::string& get_locale() const { return m_locale; }
    // Keeps the locale if supported, else the owner's, else the system's (with a warning).
    // The stock table keeps the language it was built in.
    const std::string& set_locale(std::string_view locale);

    // The definition of a stock query; the name is lowercased, blanks and hyphens becoming
    // underscores. Throws CommunicatorError "{name} is not a standard query".
    [[nodiscard]] const StockQuery& get_stock_query(std::string_view name) const;
    // Builds the stock query (placeholders filled from the replacements, overrides on top),
    // stores it and sends it to the recipient. Construction errors propagate; then nothing is
    // stored or sent.
    QueryPtr send_stock_query(std::string_view name, const Locutor& recipient,
                              const std::optional<Replacements>& replacements = std::nullopt,
                              const QueryOverrides& overrides = {});
    // Stores the queries addressed to the owner; throws InvalidQueryError for a query addressed
    // to someone else; drops a query without recipient.
    void receive(const std::vector<QueryPtr>& queries);

    // The complete question text, as the console shows it.
    [[nodiscard]] std::string query_to_stdout(const Query& query) const;

private:
    Puppet* m_owner;
    QueryMemory m_memory;
    std::string m_name;
    std::string m_locale;
    std::map<std::string, StockQuery, std::less<>> m_query_stock;
};

// Fills every "{name}" with its replacement and turns "{{" and "}}" into single braces.
// Absent when a placeholder has no replacement or a brace is unpaired.
[[nodiscard]] std::optional<std::string> fill_placeholders(std::string_view text,
                                                           const Replacements& replacements);

}  // namespace tavri::dialogue
