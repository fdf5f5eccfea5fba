/*
 * Prepares stock queries for one owner, sends them and keeps them in a memory. The constructor
 * settles the locale and loads the query definitions in that language. send_stock_query then
 * copies a definition, fills its placeholders, applies the caller's overrides, and stores and
 * sends the finished query. Incoming queries are stored in the same memory if they are addressed
 * to the owner. The owner is held by pointer and must outlive this object.
 */
#include "dialogue/communicator.h"

#include <fmt/format.h>

#include "dialogue/errors.h"
#include "dialogue/puppet.h"
#include "dialogue/reply.h"
#include "lang/lang.h"
#include "support/output.h"
#include "support/unicode.h"

namespace tavri::dialogue {
namespace {

namespace unicode = support::unicode;

// One pass of placeholder filling over every text field of a definition; a field that cannot
// be filled keeps its value.
void fill_fields(QueryOptions& fields, const Replacements& replacements) {
    const auto fill = [&](std::string& text) {
        if (auto filled = fill_placeholders(text, replacements)) {
            text = std::move(*filled);
        }
    };
    // A field that is absent stays absent; only texts that exist are filled.
    for (std::optional<std::string>* text : {&fields.question, &fields.foreword, &fields.afterword,
                                             &fields.help_text, &fields.input_tip}) {
        if (*text) {
            fill(**text);
        }
    }
    // These two may hold values of other kinds, such as numbers, which have no placeholders and
    // are left alone.
    for (Value* value : {&fields.default_answer, &fields.limits}) {
        if (value->is_text()) {
            std::string text = value->as_text();
            fill(text);
            *value = Value(std::move(text));
        }
    }
}

// Only overrides that are present take effect. An absent one means "keep the stock value", so a
// text of the definition can be replaced this way but not removed.
void apply(QueryOptions& fields, const QueryOverrides& overrides) {
    if (overrides.limits)
        fields.limits = *overrides.limits;
    if (overrides.default_answer)
        fields.default_answer = *overrides.default_answer;
    if (overrides.prerequisites)
        fields.prerequisites = *overrides.prerequisites;
    if (overrides.question)
        fields.question = overrides.question;
    if (overrides.foreword)
        fields.foreword = overrides.foreword;
    if (overrides.afterword)
        fields.afterword = overrides.afterword;
    if (overrides.help_text)
        fields.help_text = overrides.help_text;
    if (overrides.input_tip)
        fields.input_tip = overrides.input_tip;
    if (overrides.reply_type)
        fields.reply_type = *overrides.reply_type;
    if (overrides.expect_long_answer)
        fields.expect_long_answer = *overrides.expect_long_answer;
}

}  // namespace

// Fills everything or nothing: an unknown name, a lone closing brace or an opening brace without
// its partner makes the result absent. With b standing for "x", the text "{{a}} {b}" becomes "{a}
// x".
std::optional<std::string> fill_placeholders(std::string_view text,
                                             const Replacements& replacements) {
    std::string filled;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // A doubled brace stands for one literal brace. It is tested first, or "{{" would be taken
        // for the start of a placeholder.
        if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c) {
            filled.push_back(c);
            ++at;
        } else if (c == '}') {
            return std::nullopt;
        } else if (c == '{') {
            // The search stops at either brace, so another opening brace before the closing one is
            // noticed and refused instead of becoming part of the name.
            const std::size_t close = text.find_first_of("{}", at + 1);
            if (close == std::string_view::npos || text[close] == '{') {
                return std::nullopt;
            }
            const auto found = replacements.find(text.substr(at + 1, close - at - 1));
            if (found == replacements.end()) {
                return std::nullopt;
            }
            filled += found->second;
            // The loop's own step then moves past the closing brace. The inserted text is not
            // scanned again in this pass.
            at = close;
        } else {
            filled.push_back(c);
        }
    }
    return filled;
}

Communicator::Communicator(Puppet& owner, std::string_view locale)
    : m_owner(&owner), m_memory(&owner), m_name(owner.get_name()) {
    // Must come before the stock is loaded, since the definitions are read in m_locale.
    set_locale(locale);
    for (StockQuery& query : QueryStock::load(m_locale)) {
        // The name is copied out first because the query itself is moved into the map in the next
        // statement.
        std::string name = query.name;
        m_query_stock.emplace(std::move(name), std::move(query));
    }
}

std::string Communicator::debug_form() const {
    return fmt::format("<Communicator, owner={}, {} queries>", m_name, m_memory.size());
}

// Tries the requested locale, then the owner's, and last a guess. Only the guess is announced, so
// falling back to the owner's locale is silent. The stock queries are loaded by the constructor,
// not here.
const std::string& Communicator::set_locale(std::string_view locale) {
    std::optional<std::string> checked = lang::check_locale(locale);
    if (!checked) {
        checked = lang::check_locale(m_owner->get_locale());
    }
    if (!checked) {
        checked = lang::guess_locale();
        support::print(lang::bad_locale_line(locale, *checked));
    }
    m_locale = std::move(*checked);
    return m_locale;
}

// Names match regardless of case, hyphens and blanks: "Instrument-Type" and "instrument type" both
// look up "instrument_type". Each blank becomes its own underscore, so two in a row do not match a
// single one. An unknown name throws CommunicatorError.
const StockQuery& Communicator::get_stock_query(std::string_view name) const {
    std::string key = unicode::to_lower(name);
    for (char& c : key) {
        if (c == '-') {
            c = '_';
        }
    }
    std::string normalised;
    for (const char32_t c : unicode::to_u32(key)) {
        normalised += unicode::is_blank(c) ? std::string("_") : unicode::to_utf8(c);
    }
    const auto found = m_query_stock.find(normalised);
    if (found == m_query_stock.end()) {
        throw CommunicatorError(fmt::format("{} is not a standard query", normalised));
    }
    return found->second;
}

QueryPtr Communicator::send_stock_query(std::string_view name, const Locutor& recipient,
                                        const std::optional<Replacements>& replacements,
                                        const QueryOverrides& overrides) {
    const StockQuery& stock = get_stock_query(name);
    // Works on a copy, so the stock definition keeps its placeholders for the next use.
    QueryOptions fields = stock.fields;
    if (replacements) {
        // The second pass fills placeholders brought in by the replacements themselves, and
        // those the language texts wrote with doubled braces.
        fill_fields(fields, *replacements);
        // A text written as "{{x}}" is "{x}" after the first pass and gets its value in this one.
        // Without replacements neither pass runs, and doubled braces stay as they are.
        fill_fields(fields, *replacements);
    }
    fields.name = std::string(name);
    fields.sender = Locutor(*m_owner);
    fields.recipient = recipient;
    // Applied after the filling, so braces in an override's text are kept literally. The name,
    // sender and recipient are not among the fields an override can change.
    apply(fields, overrides);
    QueryPtr query = make_query(stock.query_class, std::move(fields));
    // Stored before it is sent, so the memory already holds the query while it is being answered,
    // and still does if sending throws.
    m_memory.store(query);
    static_cast<void>(query->check_sender(LocutorList{Locutor(*m_owner)}));
    query->send();
    return query;
}

void Communicator::receive(const std::vector<QueryPtr>& queries) {
    for (const QueryPtr& query : queries) {
        // Null pointers and queries addressed to someone else are skipped without a message.
        if (query && query->check_recipient(LocutorList{Locutor(*m_owner)})) {
            m_memory.store(query);
        }
    }
}

std::string Communicator::query_to_stdout(const Query& query) const {
    return query.get_result();
}

}  // namespace tavri::dialogue
