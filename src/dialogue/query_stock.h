#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/query.h"

// The stock queries: every question the sheet maker and the front ends exchange, with their
// texts in one language.
namespace tavri::dialogue {

struct StockQuery {
    std::string name;
    QueryClass query_class = QueryClass::QUERY;
    // The sheet maker's operation that answers the query; absent for all but create_song.
    std::optional<std::string> handler;
    // The construction fields the entry sets (texts, reply type, limits, default, long answer).
    QueryOptions fields;
};

class QueryStock {
public:
    // The table in its fixed order, with the texts of `locale` from the language files.
    [[nodiscard]] static std::vector<StockQuery> load(std::string_view locale);
};

}  // namespace tavri::dialogue
