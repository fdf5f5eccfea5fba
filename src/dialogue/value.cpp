/*
 * Classifies, prints and compares the dialogue's dynamically typed values. Kinds and text forms
 * come from a std::visit over m_data with one lambda per alternative, while the debug form deals
 * with the kinds it shows differently and hands the rest to the text form. Lists recurse through a
 * shared joining helper, so a nested item takes the same form as the list around it.
 */
#include "dialogue/value.h"

#include <fmt/format.h>

#include <string>

namespace tavri::dialogue {
namespace {

// Gathers the call operators of several lambdas into one overload set for std::visit. Without the
// using line a call would be ambiguous between the bases.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

std::string real_text(double number) {
    std::string text = fmt::format("{}", number);
    // fmt writes the shortest digits that read back as the same number, so 120.0 arrives as "120".
    // The "e" leaves 1e+300 alone, and the "n" does the same for "nan" and "inf".
    if (text.find_first_of(".eEn") == std::string::npos) {
        text += ".0";  // a real stays recognisable as one: 120.0, not 120
    }
    return text;
}

std::string join_items(const Value::List& items, std::string (Value::*form)() const) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : ", ") + (items[i].*form)();
    }
    return text;
}

}  // namespace

std::string Kind::name() const {
    switch (value_kind) {
        case ValueKind::ABSENT:
            return "absent";
        case ValueKind::BOOLEAN:
            return "boolean";
        case ValueKind::INTEGER:
            return "integer";
        case ValueKind::REAL:
            return "real";
        case ValueKind::TEXT:
            return "text";
        case ValueKind::MODE:
            return std::string(model::kind_name(mode_kind));
        case ValueKind::LIST:
            return "list";
        case ValueKind::PAYLOAD:
            return "object";
    }
    return "value";
}

bool Kind::operator==(const Kind& other) const {
    return value_kind == other.value_kind &&
           (value_kind != ValueKind::MODE || mode_kind == other.mode_kind);
}

// Integers beyond 2^53 in size may be rounded here. A value that is no number throws from as_real.
double Value::as_number() const {
    return is_integer() ? static_cast<double>(as_integer()) : as_real();
}

Kind Value::kind() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return Kind{ValueKind::ABSENT}; },
                          [](bool) { return Kind{ValueKind::BOOLEAN}; },
                          [](std::int64_t) { return Kind{ValueKind::INTEGER}; },
                          [](double) { return Kind{ValueKind::REAL}; },
                          [](const std::string&) { return Kind{ValueKind::TEXT}; },
                          [](const EnumValue& member) { return Kind::of_mode(member.kind); },
                          [](const List&) { return Kind{ValueKind::LIST}; },
                          [](const PayloadPtr&) { return Kind{ValueKind::PAYLOAD}; },
                      },
                      m_data);
}

std::string Value::text_form() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return std::string(); },
                          [](bool flag) { return std::string(flag ? "True" : "False"); },
                          [](std::int64_t number) { return fmt::format("{}", number); },
                          [](double number) { return real_text(number); },
                          [](const std::string& text) { return text; },
                          [](const EnumValue& member) { return member.text_form(); },
                          [](const List& items) { return join_items(items, &Value::text_form); },
                          [](const PayloadPtr& payload) {
                              // A payload value can hold a null pointer, which reads as the empty
                              // text.
                              return payload ? payload->text_form() : std::string();
                          },
                      },
                      m_data);
}

std::string Value::debug_form() const {
    if (is_absent()) {
        return "None";
    }
    if (is_text()) {
        return fmt::format("'{}'", as_text());
    }
    if (is_enum()) {
        return fmt::format("{}.{}", model::kind_name(as_enum().kind), as_enum().name());
    }
    if (is_list()) {
        return fmt::format("[{}]", join_items(as_list(), &Value::debug_form));
    }
    return text_form();
}

bool Value::operator==(const Value& other) const {
    // std::variant compares the alternative first, so 2 and 2.0 would differ without this branch.
    if (is_number() && other.is_number()) {
        // Two integers are compared as integers, because 2^53 and 2^53 + 1 become the same double.
        if (is_integer() && other.is_integer()) {
            return as_integer() == other.as_integer();
        }
        return as_number() == other.as_number();
    }
    // Lists come back to this operator item by item, so [1] equals [1.0].
    return m_data == other.m_data;
}

}  // namespace tavri::dialogue
