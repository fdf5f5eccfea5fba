#include "dialogue/communicator.h"

#include <fmt/format.h>

#include <cstdint>

#include "dialogue/errors.h"
#include "dialogue/puppet.h"
#include "dialogue/reply.h"
#include "dialogue/song_bundle_view.h"
#include "lang/lang.h"
#include "support/output.h"
#include "support/unicode.h"

namespace tavri::dialogue {
namespace {

namespace unicode = support::unicode;
using nlohmann::ordered_json;

std::string trimmed(std::string_view text) {
    return std::string(unicode::trim(text));
}

// One pass of placeholder filling over every text field of a definition; a field that cannot
// be filled keeps its value.
void fill_fields(QueryOptions& fields, const Replacements& replacements) {
    const auto fill = [&](std::string& text) {
        if (auto filled = fill_placeholders(text, replacements)) {
            text = std::move(*filled);
        }
    };
    for (std::optional<std::string>* text : {&fields.question, &fields.foreword, &fields.afterword,
                                             &fields.help_text, &fields.input_tip}) {
        if (*text) {
            fill(**text);
        }
    }
    for (Value* value : {&fields.default_answer, &fields.limits}) {
        if (value->is_text()) {
            std::string text = value->as_text();
            fill(text);
            *value = Value(std::move(text));
        }
    }
}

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

// Numbered entries {"number", "text"} of a query's limits, at most `count` of them.
ordered_json numbered(const Value::List& limits, std::size_t count,
                      const std::function<std::string(const Value&)>& text_of) {
    ordered_json entries = ordered_json::array();
    for (std::size_t i = 0; i < limits.size() && i < count; ++i) {
        entries.push_back(ordered_json{{"number", i}, {"text", text_of(limits[i])}});
    }
    return entries;
}

ordered_json buffer_record(const BufferView& buffer) {
    if (buffer.kind == support::ContentKind::TEXT) {
        return std::string(buffer.data);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data.data());
    return ordered_json::binary(std::vector<std::uint8_t>(bytes, bytes + buffer.data.size()));
}

}  // namespace

std::optional<std::string> fill_placeholders(std::string_view text,
                                             const Replacements& replacements) {
    std::string filled;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c) {
            filled.push_back(c);
            ++at;
        } else if (c == '}') {
            return std::nullopt;
        } else if (c == '{') {
            const std::size_t close = text.find_first_of("{}", at + 1);
            if (close == std::string_view::npos || text[close] == '{') {
                return std::nullopt;
            }
            const auto found = replacements.find(text.substr(at + 1, close - at - 1));
            if (found == replacements.end()) {
                return std::nullopt;
            }
            filled += found->second;
            at = close;
        } else {
            filled.push_back(c);
        }
    }
    return filled;
}

Communicator::Communicator(Puppet& owner, std::string_view locale)
    : m_owner(&owner), m_memory(&owner), m_name(owner.get_name()) {
    set_locale(locale);
    for (StockQuery& query : QueryStock::load(m_locale)) {
        std::string name = query.name;
        m_query_stock.emplace(std::move(name), std::move(query));
    }
}

std::string Communicator::debug_form() const {
    return fmt::format("<Communicator, owner={}, {} queries>", m_name, m_memory.size());
}

const std::string& Communicator::set_locale(std::string_view locale) {
    std::optional<std::string> checked = lang::check_locale(locale);
    if (!checked) {
        checked = lang::check_locale(m_owner->get_locale());
    }
    if (!checked) {
        checked = lang::guess_locale();
        support::print(
            fmt::format("\n**WARNING: bad locale type {} passed to Communicator. Reverting to {}\n",
                        locale, *checked));
    }
    m_locale = std::move(*checked);
    return m_locale;
}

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
    QueryOptions fields = stock.fields;
    if (replacements) {
        // The second pass fills placeholders brought in by the replacements themselves, and
        // those the language texts wrote with doubled braces.
        fill_fields(fields, *replacements);
        fill_fields(fields, *replacements);
    }
    fields.name = std::string(name);
    fields.sender = Locutor(*m_owner);
    fields.recipient = recipient;
    apply(fields, overrides);
    QueryPtr query = make_query(stock.query_class, std::move(fields));
    m_memory.store(query);
    static_cast<void>(query->check_sender(LocutorList{Locutor(*m_owner)}));
    query->send();
    return query;
}

void Communicator::receive(const std::vector<QueryPtr>& queries) {
    for (const QueryPtr& query : queries) {
        if (query && query->check_recipient(LocutorList{Locutor(*m_owner)})) {
            m_memory.store(query);
        }
    }
}

std::string Communicator::query_to_stdout(const Query& query) const {
    return query.get_result();
}

ordered_json Communicator::query_to_discord(const Query& query) const {
    std::vector<std::string> parts;
    if (query.get_help_required()) {
        parts.push_back(trimmed(query.get_help_text()));
    }
    parts.push_back(trimmed(query.get_foreword()));
    parts.push_back(trimmed(query.get_question()));
    ordered_json record;
    record["question"] = fmt::format("{}", fmt::join(parts, "\n"));
    const Value::List limits = query.get_limits().value_or(Value::List{});
    const auto text_of = [](const Value& limit) { return trimmed(limit.text_form()); };
    if (query.get_class() == QueryClass::QUERY_BOOLEAN) {
        record["yesnos"] = numbered(limits, limits.size(), text_of);
    } else if (query.is_choice() && query.get_reply_type() != ReplyType::NOTE) {
        record["options"] = numbered(limits, limits.size(), text_of);
    }
    record["result"] = query.get_result();
    return record;
}

ordered_json Communicator::queries_to_website_questions(
    const std::vector<QueryPtr>& queries) const {
    ordered_json records = ordered_json::array();
    for (const QueryPtr& query : queries) {
        const ReplyType type = query->get_reply_type();
        const bool accepts_file =
            type == ReplyType::FILEPATH ||
            (type == ReplyType::OTHER && query->get_name().find("file") != std::string::npos);
        ordered_json question{
            {"foreword", trimmed(query->get_foreword())},
            {"question", trimmed(query->get_question())},
            {"afterword", trimmed(query->get_afterword())},
            {"help_text", trimmed(query->get_help_text())},
            {"input_tip", trimmed(query->get_input_tip())},
            {"identifier", query->get_identifier()},
            {"accepts_file", accepts_file},
            {"expect_answer", query->get_expect_reply()},
            {"multiple_choices", query->get_class() == QueryClass::QUERY_MULTIPLE_CHOICES},
        };

        ordered_json choices = ordered_json::array();
        if (query->is_choice()) {
            const Value::List limits = query->get_limits().value_or(Value::List{});
            const std::size_t count =
                query->get_class() == QueryClass::QUERY_BOOLEAN ? 2 : limits.size();
            choices = numbered(limits, count, [&](const Value& limit) {
                return limit.is_enum() ? limit.as_enum().short_desc(m_locale)
                                       : trimmed(limit.text_form());
            });
            if (type == ReplyType::GAMEPADLAYOUT) {
                for (std::size_t i = 0; i < choices.size(); ++i) {
                    if (const auto layout = limits[i].as_mode<model::GamepadLayout>()) {
                        choices[i]["image"] =
                            "gamepads/" + std::string(model::get_nickname(*layout));
                    }
                }
            }
        }

        std::string answer_text;
        if (const auto& reply = query->get_reply()) {
            answer_text = reply->get_answer().text_form();
        } else {
            answer_text = query->get_default_answer().text_form();
        }
        const bool long_answer = query->get_expect_long_answer();
        ordered_json answer{
            {"answer_length", long_answer ? "long" : "short"},
            {"long_text", long_answer ? answer_text : ""},
            {"short_text", long_answer ? "" : answer_text},
        };
        records.push_back(ordered_json{{"question", std::move(question)},
                                       {"choices", std::move(choices)},
                                       {"answer", std::move(answer)}});
    }
    return records;
}

ordered_json Communicator::reply_to_website_result(Reply& reply) const {
    const Value& result = reply.get_result();
    const auto* bundle = result.is_payload()
                             ? dynamic_cast<const SongBundleView*>(result.as_payload().get())
                             : nullptr;
    if (bundle == nullptr) {
        throw CommunicatorError(fmt::format("Unexpected type for song_bundle:{}",
                                            result.is_payload() && result.as_payload()
                                                ? result.as_payload()->kind_name()
                                                : result.kind().name()));
    }
    std::string name = bundle->get_sanitized_song_filename();
    if (name.empty()) {
        name = lang::get_string("song_meta/untitled", m_locale);
    }
    ordered_json meta = ordered_json::object();
    for (const auto& [key, value] : bundle->get_meta_entries()) {
        meta[key] = value;
    }
    ordered_json files = ordered_json::array();
    ordered_json saves = ordered_json::array();
    for (const RenderView& render : bundle->get_render_views()) {
        const std::string mime_type(model::get_mime_type(render.mode));
        const std::string extension(model::get_extension(render.mode));
        for (std::size_t i = 0; i < render.buffers.size(); ++i) {
            files.push_back(ordered_json{{"file_type", mime_type},
                                         {"base_name", name + "_"},
                                         {"number", i},
                                         {"ext", extension}});
            saves.push_back(ordered_json{{"name", fmt::format("{}_{}{}", name, i, extension)},
                                         {"buffer", buffer_record(render.buffers[i])}});
        }
    }
    return ordered_json{{"song_meta", std::move(meta)},
                        {"song_files", std::move(files)},
                        {"saves", std::move(saves)}};
}

}  // namespace tavri::dialogue
