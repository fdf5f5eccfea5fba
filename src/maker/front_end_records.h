#pragma once

#include <string_view>
#include <vector>

#include "dialogue/query.h"
#include "dialogue/reply.h"
#include "support/json_text.h"

// The records that the front ends outside this program exchange with the sheet maker: the
// chat-bot's question record, the web site's question records and its result record.
namespace tavri::maker {

using Json = support::json::Value;

// The chat-bot's question record.
[[nodiscard]] Json query_to_discord(const dialogue::Query& query);
// The web site's question records, one per query, in order; choices described in `locale`.
[[nodiscard]] Json queries_to_website_questions(const std::vector<dialogue::QueryPtr>& queries,
                                                std::string_view locale);
// The web site's result record for the reply to the song query, whose result is a song
// bundle. Throws dialogue::CommunicatorError when it is not one.
[[nodiscard]] Json reply_to_website_result(dialogue::Reply& reply, std::string_view locale);

}  // namespace tavri::maker
