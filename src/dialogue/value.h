#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/modes.h"

// The dynamically typed values of the dialogue: answers, limits, defaults and results.
namespace tavri::dialogue {

using model::EnumValue;
using model::ModeKind;

// An object handed through the dialogue as a whole (the song bundle that answers the song
// query). Compared by identity.
class Payload {
public:
    virtual ~Payload() = default;
    // Name of the object's kind, for messages.
    [[nodiscard]] virtual std::string kind_name() const = 0;
    [[nodiscard]] virtual std::string text_form() const = 0;
};

// The kind of a value; an enumeration member's kind also names its enumeration.
enum class ValueKind { ABSENT, BOOLEAN, INTEGER, REAL, TEXT, MODE, LIST, PAYLOAD };

struct Kind {
    ValueKind value_kind = ValueKind::ABSENT;
    ModeKind mode_kind = ModeKind::INPUT_MODE;  // meaningful for MODE only

    [[nodiscard]] static Kind of_mode(ModeKind mode) { return {ValueKind::MODE, mode}; }
    // "text", "integer", "RenderMode"...
    [[nodiscard]] std::string name() const;
    [[nodiscard]] bool operator==(const Kind& other) const;
};

class Value {
public:
    using List = std::vector<Value>;
    using PayloadPtr = std::shared_ptr<const Payload>;

    Value() = default;
    Value(std::monostate) {}
    Value(bool flag) : m_data(flag) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Value(T number) : m_data(static_cast<std::int64_t>(number)) {}
    Value(double number) : m_data(number) {}
    Value(std::string text) : m_data(std::move(text)) {}
    Value(std::string_view text) : m_data(std::string(text)) {}
    Value(const char* text) : m_data(std::string(text)) {}
    Value(EnumValue member) : m_data(member) {}
    Value(List items) : m_data(std::move(items)) {}
    Value(PayloadPtr payload) : m_data(std::move(payload)) {}

    [[nodiscard]] bool is_absent() const { return std::holds_alternative<std::monostate>(m_data); }
    [[nodiscard]] bool is_bool() const { return std::holds_alternative<bool>(m_data); }
    [[nodiscard]] bool is_integer() const { return std::holds_alternative<std::int64_t>(m_data); }
    [[nodiscard]] bool is_real() const { return std::holds_alternative<double>(m_data); }
    [[nodiscard]] bool is_number() const { return is_integer() || is_real(); }
    [[nodiscard]] bool is_text() const { return std::holds_alternative<std::string>(m_data); }
    [[nodiscard]] bool is_enum() const { return std::holds_alternative<EnumValue>(m_data); }
    [[nodiscard]] bool is_list() const { return std::holds_alternative<List>(m_data); }
    [[nodiscard]] bool is_payload() const { return std::holds_alternative<PayloadPtr>(m_data); }

    // Accessors throw std::bad_variant_access when the value is of another kind.
    [[nodiscard]] bool as_bool() const { return std::get<bool>(m_data); }
    [[nodiscard]] std::int64_t as_integer() const { return std::get<std::int64_t>(m_data); }
    [[nodiscard]] double as_real() const { return std::get<double>(m_data); }
    // An integer or a real as a real.
    [[nodiscard]] double as_number() const;
    [[nodiscard]] const std::string& as_text() const { return std::get<std::string>(m_data); }
    [[nodiscard]] const EnumValue& as_enum() const { return std::get<EnumValue>(m_data); }
    [[nodiscard]] const List& as_list() const { return std::get<List>(m_data); }
    [[nodiscard]] const PayloadPtr& as_payload() const { return std::get<PayloadPtr>(m_data); }
    // The member as an enumeration of the caller's choosing, absent when it is not one.
    template <class E>
    [[nodiscard]] std::optional<E> as_mode() const {
        return is_enum() ? as_enum().template as<E>() : std::nullopt;
    }

    [[nodiscard]] Kind kind() const;
    // The text form: "" when absent, "True"/"False", numbers in their shortest form (reals
    // keep a ".0"), a member's short description in en_US, a list's items joined by ", ".
    [[nodiscard]] std::string text_form() const;
    // A debug form that tells texts from other values: texts quoted, lists in brackets.
    [[nodiscard]] std::string debug_form() const;

    // Integers and reals compare by number; otherwise equal kinds and equal contents; payloads
    // by identity.
    [[nodiscard]] bool operator==(const Value& other) const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, EnumValue, List,
                 PayloadPtr>
        m_data;
};

}  // namespace tavri::dialogue
