#include "dialogue/reply.h"

#include <fmt/format.h>

#include "dialogue/errors.h"
#include "dialogue/query.h"

namespace tavri::dialogue {

Reply::Reply(Query* query, Value answer) : m_query(query), m_answer(std::move(answer)) {
    if (m_query == nullptr) {
        throw InvalidReplyError("this reply does not follow any query");
    }
}

std::optional<bool> Reply::get_validity() {
    if (m_is_valid != true) {
        m_is_valid = m_query->check_reply();
    }
    return m_is_valid;
}

const Value& Reply::build_result() {
    m_result = get_validity() == true ? m_query->typed_result(m_answer) : Value();
    return m_result;
}

const Value& Reply::get_result() {
    if (m_result.is_absent()) {
        build_result();
    }
    return m_result;
}

std::string Reply::debug_form() const {
    const char* validity = !m_is_valid ? "unknown" : (*m_is_valid ? "valid" : "invalid");
    return fmt::format("<Reply, from={}, to={}, result={}, {}>", m_query->get_recipient().name(),
                       m_query->get_sender().name(), m_result.debug_form(), validity);
}

}  // namespace tavri::dialogue
