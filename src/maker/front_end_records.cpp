/*
 * Turns dialogue queries and replies into the JSON records that the chat-bot and the web site
 * read. A question record gathers the trimmed texts of a query and numbers its limits from zero;
 * the web site also gets the current or the default answer. A song reply is unpacked into its
 * metadata, a list of file descriptions and a list of buffers, the last two filled in step. No
 * function here keeps state between calls.
 */
#include "maker/front_end_records.h"

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <variant>

#include "dialogue/errors.h"
#include "dialogue/reply.h"
#include "lang/lang.h"
#include "maker/song_bundle_payload.h"
#include "support/unicode.h"

namespace tavri::maker {
namespace {

using dialogue::CommunicatorError;
using dialogue::Query;
using dialogue::QueryClass;
using dialogue::QueryPtr;
using dialogue::Reply;
using dialogue::ReplyType;
using dialogue::Value;

std::string trimmed(std::string_view text) {
    return std::string(support::unicode::trim(text));
}

// Numbered entries {"number", "text"} of a query's limits, at most `count` of them.
Json numbered(const Value::List& limits, std::size_t count,
              const std::function<std::string(const Value&)>& text_of) {
    Json entries = Json::array();
    // Both bounds count: a boolean query with the limits yes, no, y, n and a count of 2 gives 0
    // for yes and 1 for no.
    for (std::size_t i = 0; i < limits.size() && i < count; ++i) {
        entries.push_back(Json{{"number", i}, {"text", text_of(limits[i])}});
    }
    return entries;
}

Json buffer_record(const render::RenderBuffer& buffer) {
    if (const auto* text = std::get_if<render::TextBuffer>(&buffer)) {
        return text->text;
    }
    // Bytes become a JSON binary value, since they need not be valid UTF-8 as a JSON string must
    // be. A buffer of any other kind would make std::get throw.
    return Json::binary(std::get<render::ByteBuffer>(buffer).bytes);
}

}  // namespace

Json query_to_discord(const Query& query) {
    std::vector<std::string> parts;
    if (query.get_help_required()) {
        parts.push_back(trimmed(query.get_help_text()));
    }
    // The foreword is joined even when it is empty, so its newline stays: "" and "Shape?" give a
    // question that starts with a line break.
    parts.push_back(trimmed(query.get_foreword()));
    parts.push_back(trimmed(query.get_question()));
    Json record;
    record["question"] = fmt::format("{}", fmt::join(parts, "\n"));
    const Value::List limits = query.get_limits().value_or(Value::List{});
    const auto text_of = [](const Value& limit) { return trimmed(limit.text_form()); };
    // A boolean query lists all its limits here, the short forms y and n too, while the web site
    // gets two. A choice of notes gets no list.
    if (query.get_class() == QueryClass::QUERY_BOOLEAN) {
        record["yesnos"] = numbered(limits, limits.size(), text_of);
    } else if (query.is_choice() && query.get_reply_type() != ReplyType::NOTE) {
        record["options"] = numbered(limits, limits.size(), text_of);
    }
    record["result"] = query.get_result();
    return record;
}

Json queries_to_website_questions(const std::vector<QueryPtr>& queries, std::string_view locale) {
    Json records = Json::array();
    for (const QueryPtr& query : queries) {
        const ReplyType type = query->get_reply_type();
        // A query of type OTHER takes a file by its name alone: "notes_file" contains "file",
        // "render_modes" does not.
        const bool accepts_file =
            type == ReplyType::FILEPATH ||
            (type == ReplyType::OTHER && query->get_name().find("file") != std::string::npos);
        Json question{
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

        Json choices = Json::array();
        if (query->is_choice()) {
            const Value::List limits = query->get_limits().value_or(Value::List{});
            // Relies on the limits of a boolean query beginning with the two full words; the short
            // forms after them are left out.
            const std::size_t count =
                query->get_class() == QueryClass::QUERY_BOOLEAN ? 2 : limits.size();
            choices = numbered(limits, count, [&](const Value& limit) {
                return limit.is_enum() ? limit.as_enum().short_desc(locale)
                                       : trimmed(limit.text_form());
            });
            // The call to numbered keeps the order and skips nothing, so choices[i] was made from
            // limits[i] and the image lands on its own layout. A limit that is no layout gets no
            // image.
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
        // Both text fields are present in either case; the one that does not match answer_length
        // is empty.
        Json answer{
            {"answer_length", long_answer ? "long" : "short"},
            {"long_text", long_answer ? answer_text : ""},
            {"short_text", long_answer ? "" : answer_text},
        };
        records.push_back(Json{{"question", std::move(question)},
                               {"choices", std::move(choices)},
                               {"answer", std::move(answer)}});
    }
    return records;
}

Json reply_to_website_result(Reply& reply, std::string_view locale) {
    const Value& result = reply.get_result();
    // The cast gives null for a null payload as well as for a payload of another type, so the one
    // check below covers both.
    const auto* bundle = result.is_payload()
                             ? dynamic_cast<const SongBundlePayload*>(result.as_payload().get())
                             : nullptr;
    if (bundle == nullptr) {
        // A payload that is set reports its own name; a null payload or a plain value reports the
        // kind of the value, as in "song_bundle:text".
        throw CommunicatorError(fmt::format("Unexpected type for song_bundle:{}",
                                            result.is_payload() && result.as_payload()
                                                ? result.as_payload()->kind_name()
                                                : result.kind().name()));
    }
    std::string name = bundle->bundle().get_sanitized_song_filename();
    if (name.empty()) {
        name = lang::get_string("song_meta/untitled", locale);
    }
    Json meta = Json::object();
    for (const auto& [key, value] : bundle->bundle().get_meta()) {
        meta[key] = value;
    }
    Json files = Json::array();
    Json saves = Json::array();
    // An entry of files describes the buffer at the same index of saves. The number starts at 0
    // again for each mode, so the extension tells a first HTML from a first PNG. A mode without
    // buffers adds nothing.
    for (const auto& [mode, buffers] : bundle->bundle().get_renders()) {
        const std::string mime_type(model::get_mime_type(mode));
        const std::string extension(model::get_extension(mode));
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            files.push_back(Json{{"file_type", mime_type},
                                 {"base_name", name + "_"},
                                 {"number", i},
                                 {"ext", extension}});
            saves.push_back(Json{{"name", fmt::format("{}_{}{}", name, i, extension)},
                                 {"buffer", buffer_record(buffers[i])}});
        }
    }
    return Json{{"song_meta", std::move(meta)},
                {"song_files", std::move(files)},
                {"saves", std::move(saves)}};
}

}  // namespace tavri::maker
