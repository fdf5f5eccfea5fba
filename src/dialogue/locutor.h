#pragma once

#include <optional>
#include <string>
#include <variant>

// Who asks or is asked: a puppet, a puppet's name, or nobody.
namespace tavri::dialogue {

class Puppet;

// Refers to a puppet without owning it: the puppets of a run outlive their dialogue.
class Locutor {
public:
    Locutor() = default;
    Locutor(Puppet& puppet) : m_data(&puppet) {}
    // A null pointer is nobody.
    Locutor(Puppet* puppet);
    Locutor(std::string name) : m_data(std::move(name)) {}
    Locutor(const char* name) : m_data(std::string(name)) {}

    [[nodiscard]] bool is_absent() const { return std::holds_alternative<std::monostate>(m_data); }
    // The puppet, or null for a name or nobody.
    [[nodiscard]] Puppet* puppet() const;
    // The name given as text, or null for a puppet or nobody.
    [[nodiscard]] const std::string* text() const;
    // A text as given or the puppet's name, lowercased and trimmed; empty for nobody.
    [[nodiscard]] std::string name() const;
    // The puppet's locale; absent for a name or nobody.
    [[nodiscard]] std::optional<std::string> locale() const;

    // The same puppet, the same text, or both nobody.
    [[nodiscard]] bool operator==(const Locutor& other) const = default;

private:
    std::variant<std::monostate, Puppet*, std::string> m_data;
};

}  // namespace tavri::dialogue
