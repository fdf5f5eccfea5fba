/*
 * Adds a pattern test for text answers to the base reply check, and fixes the result of a message
 * to true so that what was typed does not matter.
 */
#include "dialogue/query_open.h"

#include <stdexcept>

#include "dialogue/reply.h"
#include "support/regex.h"

namespace tavri::dialogue {

std::optional<bool> QueryOpen::check_reply() {
    const std::optional<bool> valid = check_reply_base();
    const auto limits = get_limits();
    // The verdict is optional: false and unknown (nullopt) both differ from true and are returned
    // untouched. get_reply() is dereferenced only once the base check has said true.
    if (valid != true || get_reply_type() != ReplyType::TEXT || !limits || limits->size() != 1 ||
        !limits->front().is_text() || !get_reply()->get_answer().is_text()) {
        return valid;
    }
    try {
        const support::Regex pattern(limits->front().as_text());
        return pattern.search(get_reply()->get_answer().as_text()).has_value();
    } catch (const std::invalid_argument&) {
        return valid;  // a pattern that does not compile tests nothing
    }
}

Information::Information(Token token, QueryOptions options) : QueryOpen(token, std::move(options)) {
    set_expect_reply(false);
}

Value Information::typed_result(const Value& /*answer*/) const {
    return Value(true);
}

}  // namespace tavri::dialogue
