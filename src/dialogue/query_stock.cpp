/*
 * Builds the table of stock queries for one locale. load() creates a TableBuilder that looks up
 * the texts of an entry under the entry's name, then joins them with a query class, a reply type,
 * limits and a default. Those come from the model's question constants, from the members of its
 * enumerations, or from words of the chosen language. The outcome is a list of names and
 * construction options; no query is constructed here, so limits and defaults that do not fit
 * together only show when a query is made from an entry.
 */
#include "dialogue/query_stock.h"

#include <fmt/format.h>

#include "lang/lang.h"
#include "model/modes.h"
#include "model/song_questions.h"

namespace tavri::dialogue {
namespace {

using model::ModeKind;

// The name is both the entry's name and part of the key of its texts. It is a view, so the string
// behind it must live until entry() has copied it.
struct Row {
    std::string_view name;
    QueryClass query_class;
    ReplyType reply_type;
};

class TableBuilder {
public:
    explicit TableBuilder(std::string_view locale) : m_locale(locale) {}

    // An entry whose five texts come from the language files.
    StockQuery entry(const Row& row, Value limits = {}, Value default_answer = {},
                     bool long_answer = false) const {
        StockQuery query{std::string(row.name), row.query_class, std::nullopt, {}};
        query.fields.question = text(row.name, "question");
        query.fields.foreword = text(row.name, "foreword");
        query.fields.afterword = text(row.name, "afterword");
        query.fields.input_tip = text(row.name, "input_tip");
        query.fields.help_text = text(row.name, "help_text");
        query.fields.reply_type = row.reply_type;
        query.fields.limits = std::move(limits);
        query.fields.default_answer = std::move(default_answer);
        query.fields.expect_long_answer = long_answer;
        return query;
    }

    [[nodiscard]] std::string word(std::string_view key) const {
        return lang::get_string(key, m_locale);
    }

private:
    [[nodiscard]] std::string text(std::string_view name, std::string_view part) const {
        // For the entry "file" and the part "question" the key is "stock_queries/file/question". A
        // new entry made with entry() therefore needs its five texts under its own name.
        return lang::get_string(fmt::format("stock_queries/{}/{}", name, part), m_locale);
    }

    // An owned copy, so the builder does not depend on the lifetime of the view it was given.
    std::string m_locale;
};

// Keeps the order of members_of(). That order matters, because a choice can be answered by
// position.
Value every_member(ModeKind kind) {
    Value::List members;
    for (const EnumValue& member : model::members_of(kind)) {
        members.emplace_back(member);
    }
    return Value(std::move(members));
}

// The bounds of a number question, and its default.
Value bounds(const model::questions::NumberQuestion& question) {
    // Only the two bounds are returned, low first; load() passes the default separately.
    return Value(Value::List{Value(question.low), Value(question.high)});
}

// For entries whose question is given directly and not looked up. The other texts, the limits and
// the default stay as a fresh QueryOptions has them.
StockQuery untitled_entry(std::string_view name, QueryClass query_class, ReplyType reply_type,
                          std::string question) {
    StockQuery query{std::string(name), query_class, std::nullopt, {}};
    query.fields.question = std::move(question);
    query.fields.reply_type = reply_type;
    return query;
}

}  // namespace

// Nothing is kept between calls: each one looks up the texts again and builds the whole table.
std::vector<StockQuery> QueryStock::load(std::string_view locale) {
    using enum QueryClass;
    using enum ReplyType;
    namespace questions = model::questions;
    const TableBuilder table(locale);
    // An empty list marks choices that whoever sends the query has to fill in. Used unchanged it
    // fails, since a choice query refuses to be constructed without choices.
    const Value supplied_by_sender{Value::List{}};
    // The yes word must come first: a boolean query reads position 0 as true and position 1 as
    // false, so swapping the two would invert the answers.
    const Value yes_no{
        Value::List{Value(table.word("words/yes_word")), Value(table.word("words/no_word"))}};
    // The same word as the second limit above, so this default is one of the permitted answers.
    const Value no{table.word("words/no_word")};

    // Built ahead of the list because its handler has to be set on the finished entry.
    StockQuery create_song = untitled_entry("create_song", QUERY_OPEN, OTHER, "create_song");
    create_song.handler = "create_song";
    return {
        create_song,
        untitled_entry("information", INFORMATION, TEXT, ""),
        table.entry({"instructions_command_line", INFORMATION, OTHER}),
        table.entry({"instructions_tavri_music_website", INFORMATION, OTHER}),
        table.entry({"instructions_music_cog", INFORMATION, OTHER}),
        table.entry({"render_modes", QUERY_MULTIPLE_CHOICES, RENDERMODES}, supplied_by_sender,
                    Value("all")),
        table.entry({questions::ASPECT_RATIO.query, QUERY_CHOICE, ASPECTRATIO},
                    every_member(ModeKind::ASPECT_RATIO),
                    Value(EnumValue::of(questions::ASPECT_RATIO.default_answer))),
        table.entry({questions::INSTRUMENT.query, QUERY_CHOICE, INSTRUMENT},
                    every_member(ModeKind::INSTRUMENT_TYPE),
                    Value(EnumValue::of(questions::INSTRUMENT.default_answer))),
        table.entry({questions::PLATFORM.query, QUERY_CHOICE, GAMEPLATFORM},
                    every_member(ModeKind::GAME_PLATFORM),
                    Value(EnumValue::of(questions::PLATFORM.default_answer))),
        table.entry({"gamepad_layout", QUERY_CHOICE, GAMEPADLAYOUT}, supplied_by_sender),
        table.entry({questions::TEMPO.query, QUERY_OPEN, NUMBER}, bounds(questions::TEMPO),
                    Value(questions::TEMPO.default_answer)),
        table.entry({"song_title", QUERY_OPEN, TEXT}, Value(),
                    Value(table.word("song_meta/untitled"))),
        table.entry({"original_artist", QUERY_OPEN, TEXT}),
        table.entry({"transcript_writer", QUERY_OPEN, TEXT}, Value(), Value("")),
        table.entry({"notes_file", QUERY_OPEN, OTHER}, Value(), Value(), true),
        // An empty answer names no file: the notes are typed instead.
        table.entry({"file", QUERY_OPEN, FILEPATH}, Value("."), Value("")),
        table.entry({"notes", QUERY_OPEN, TEXT}, Value(), Value(""), true),
        table.entry({"one_input_mode", INFORMATION, OTHER}),
        table.entry({"musical_notation", QUERY_CHOICE, INPUTMODE}, supplied_by_sender),
        table.entry({"keep_meta", QUERY_BOOLEAN, TEXT}, yes_no),
        table.entry({"no_possible_key", INFORMATION, OTHER}),
        table.entry({"one_possible_key", INFORMATION, OTHER}),
        table.entry({"possible_keys", QUERY_CHOICE, NOTE}, supplied_by_sender),
        table.entry({"recommended_key", QUERY_OPEN, NOTE}, Value(), Value("C")),
        table.entry({questions::OCTAVE_SHIFT.query, QUERY_OPEN, NUMBER},
                    bounds(questions::OCTAVE_SHIFT), Value(questions::OCTAVE_SHIFT.default_answer)),
        table.entry({"one_song_file", INFORMATION, OTHER}),
        table.entry({"several_song_files", INFORMATION, OTHER}),
        table.entry({"no_song_file", INFORMATION, OTHER}),
        table.entry({"few_errors", INFORMATION, OTHER}),
        // An empty answer does not make sheets that lose notes.
        table.entry({"many_errors", QUERY_BOOLEAN, TEXT}, yes_no, no),
        table.entry({"empty_song", QUERY_BOOLEAN, TEXT}, yes_no, no),
        table.entry({"tavrijson_url", INFORMATION, OTHER}),
        table.entry({"discord_ad", INFORMATION, OTHER}),
    };
}

}  // namespace tavri::dialogue
