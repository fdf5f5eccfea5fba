/*
 * Resolves a party of the dialogue to a puppet, a text or a comparable name, whichever of the
 * three forms it holds.
 */
#include "dialogue/locutor.h"

#include "dialogue/puppet.h"
#include "support/unicode.h"

namespace tavri::dialogue {

Locutor::Locutor(Puppet* puppet) {
    // A stored null pointer would still count as a puppet, and is_absent() would be false;
    // skipping it keeps the locutor nobody.
    if (puppet != nullptr) {
        m_data = puppet;
    }
}

Puppet* Locutor::puppet() const {
    const auto* puppet = std::get_if<Puppet*>(&m_data);
    return puppet != nullptr ? *puppet : nullptr;
}

const std::string* Locutor::text() const {
    return std::get_if<std::string>(&m_data);
}

std::string Locutor::name() const {
    std::string raw;
    if (const std::string* given = text()) {
        raw = *given;
    } else if (const Puppet* owner = puppet()) {
        raw = owner->get_name();
    }
    return support::unicode::to_lower(support::unicode::trim(raw));
}

std::optional<std::string> Locutor::locale() const {
    if (const Puppet* owner = puppet()) {
        return owner->get_locale();
    }
    return std::nullopt;
}

}  // namespace tavri::dialogue
