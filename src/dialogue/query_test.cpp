/*
 * Tests the life of a single query, from construction to the typed result of an answer. Tables of
 * cases cover the errors for malformed options, the clean-up of limits, the question text of each
 * class, help requests, and the reading of choices, yes or no answers, numbers, texts and file
 * names. Most cases go through answer(), which replies to a query and hands back an Outcome with a
 * verdict and a result; an absent result goes with an invalid answer. Many expectations depend on
 * the order of the limits, because an answer may give a position counted from 0.
 */
#include "dialogue/query.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dialogue/errors.h"
#include "dialogue/query_choice.h"
#include "dialogue/query_open.h"
#include "dialogue/reply.h"
#include "dialogue/testing.h"
#include "model/modes.h"
#include "support/testing/temp_dir.h"

namespace tavri::dialogue {
namespace {

namespace fs = std::filesystem;
using model::AspectRatio;
using model::InputMode;
using model::InstrumentType;
using model::RenderMode;
using testing::answer;
using testing::asked;
using testing::DialogueTest;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using testing::Outcome;
using ::testing::StartsWith;
using testing::TestPuppet;

// The auto parameter makes this a template, so one helper serves the different mode enumerations.
Value member(auto mode) {
    return Value(EnumValue::of(mode));
}

// Empty strings are kept as list items, which lets the tests show that the query itself removes
// them.
Value text_list(std::initializer_list<const char*> texts) {
    Value::List items;
    for (const char* text : texts) {
        items.emplace_back(text);
    }
    return Value(std::move(items));
}

// Follows the order of members_of(), on which the positions used in the tests rest: 4 among the
// aspect ratios is VERTPANEL, for example.
Value every(model::ModeKind kind) {
    Value::List items;
    for (const EnumValue& item : model::members_of(kind)) {
        items.emplace_back(item);
    }
    return Value(std::move(items));
}

class QueryTest : public DialogueTest {};

TEST_F(QueryTest, MalformedQueriesFailAtConstruction) {
    // make_query() takes the class as a value, so one table can cover several classes. Two cases
    // write out bare options instead of calling asked(), since asked() would supply the very
    // locutors or question whose absence is being tested.
    const struct {
        const char* label;
        QueryClass query_class;
        QueryOptions options;
        const char* message;
    } cases[] = {
        {"choice without limits", QueryClass::QUERY_CHOICE, asked({}),
         "QueryChoice called with no choices"},
        {"choice with an empty list", QueryClass::QUERY_MULTIPLE_CHOICES,
         asked({.limits = Value(Value::List{})}), "QueryChoice called with no choices"},
        {"choice with only empty entries", QueryClass::QUERY_CHOICE,
         asked({.limits = text_list({"", ""})}), "QueryChoice called with no choices"},
        {"asking itself", QueryClass::QUERY, asked({.sender = "maker", .recipient = "maker"}),
         "sender cannot ask a question to itself"},
        {"nobody asking nobody",
         QueryClass::QUERY,
         {.question = "Q?"},
         "sender cannot ask a question to itself"},
        {"no question",
         QueryClass::QUERY_OPEN,
         {.sender = "maker", .recipient = "player"},
         "only string (str) questions are allowed at the moment"},
        {"text bounds for a number", QueryClass::QUERY_OPEN,
         asked({.reply_type = ReplyType::NUMBER, .limits = text_list({"1", "5"})}),
         "incorrect limits type: integer expected, text given."},
        {"members of another enumeration", QueryClass::QUERY_CHOICE,
         asked({.reply_type = ReplyType::RENDERMODES, .limits = member(InputMode::ENGLISH)}),
         "incorrect limits type: RenderMode expected, InputMode given."},
        {"mixed bounds", QueryClass::QUERY_OPEN,
         asked(
             {.reply_type = ReplyType::NUMBER, .limits = Value(Value::List{Value(1), Value(2.5)})}),
         "limits are not all of the same type"},
        {"default of another kind", QueryClass::QUERY_CHOICE,
         asked({.reply_type = ReplyType::TEXT,
                .limits = text_list({"a", "b"}),
                .default_answer = Value(1)}),
         "default and limits are not of the same type: integer vs text"},
        {"file limit neither folder nor extension", QueryClass::QUERY_OPEN,
         asked({.reply_type = ReplyType::FILEPATH, .limits = Value("x")}),
         "limit is neither a directory or an extension"},
    };
    // Messages are compared in full, so a change of wording in the library has to be repeated in
    // the table. The handler also receives the type errors, as InvalidQueryTypeError derives from
    // InvalidQueryError.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            static_cast<void>(make_query(c.query_class, c.options));
            ADD_FAILURE() << "no error";
        } catch (const InvalidQueryError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(QueryTest, AcceptedLimitsAndDefaults) {
    // "all" may stand as the default of any choice; absent defaults are never compared.
    EXPECT_NO_THROW(static_cast<void>(
        Query::create<QueryMultipleChoices>(asked({.reply_type = ReplyType::RENDERMODES,
                                                   .limits = every(model::ModeKind::RENDER_MODE),
                                                   .default_answer = Value("all")}))));
    // One list may mix the two sorts of file limit: "." is a folder and ".mid" an extension.
    EXPECT_NO_THROW(static_cast<void>(Query::create<QueryOpen>(
        asked({.reply_type = ReplyType::FILEPATH, .limits = text_list({".", ".mid"})}))));
}

TEST_F(QueryTest, LimitsKeepTheirOrderWithoutEmptyEntries) {
    const auto limits = [](Value given) {
        return Query::create<QueryOpen>(
                   asked({.reply_type = ReplyType::TEXT, .limits = std::move(given)}))
            ->get_limits();
    };
    // Absent limits and an empty list end up different: the first gives limits that are present
    // but empty, the second gives no limits at all. Code that reads get_limits() has to cope with
    // both.
    EXPECT_EQ(limits(Value()), Value::List{});
    EXPECT_EQ(limits(Value(Value::List{})), std::nullopt);
    EXPECT_EQ(limits(Value("^a")), Value::List{Value("^a")});
    // Absent and empty entries go, and the rest is not sorted: "b" stays ahead of "a". Sorting
    // would change the meaning of answers given by position.
    EXPECT_EQ(limits(Value(Value::List{Value("b"), Value(), Value(""), Value("a")})),
              (Value::List{Value("b"), Value("a")}));
}

TEST_F(QueryTest, QuestionTextPerClass) {
    TestPuppet player("player");
    // Before any reply get_result() is the text to show. Key names are listed on the line of the
    // question, whereas texts and members get numbered lines. The numbers start at 0 and are the
    // positions that an answer may use. A boolean query shows its two words in brackets and leaves
    // out the initials that it also accepts.
    const struct {
        const char* label;
        QueryClass query_class;
        QueryOptions options;
        const char* expected;
    } cases[] = {
        {"open", QueryClass::QUERY_OPEN,
         asked({.question = "Q?", .foreword = "Before", .afterword = "After"}),
         "Before\nQ?\nAfter"},
        {"empty parts dropped", QueryClass::QUERY,
         asked({.question = "Q?", .foreword = "", .afterword = "After"}), "Q?\nAfter"},
        {"key names", QueryClass::QUERY_CHOICE,
         asked(
             {.question = "Key?", .reply_type = ReplyType::NOTE, .limits = text_list({"C", "D#"})}),
         "Key? C, D#\n"},
        {"texts", QueryClass::QUERY_CHOICE,
         asked({.question = "Pick",
                .foreword = "F",
                .reply_type = ReplyType::TEXT,
                .limits = text_list({"a", "b"})}),
         "F\nPick:\n\n0) a\n1) b\n"},
        {"members described in the recipient's language", QueryClass::QUERY_MULTIPLE_CHOICES,
         asked({.recipient = player,
                .question = "Which?",
                .reply_type = ReplyType::INSTRUMENT,
                .limits = every(model::ModeKind::INSTRUMENT_TYPE)}),
         "Which?:\n\n0) Harp\n1) Drum\n"},
        {"yes or no", QueryClass::QUERY_BOOLEAN,
         asked({.question = "Go on?",
                .afterword = "A",
                .reply_type = ReplyType::TEXT,
                .limits = text_list({"yes", "no"})}),
         "Go on? (yes/no)\nA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(make_query(c.query_class, c.options)->get_result(), c.expected);
    }
}

TEST_F(QueryTest, HelpRequestShowsTheHelpTextUntilTheNextAnswer) {
    // The help text is set off differently by class: an open query puts a blank line after it, a
    // choice only a line break.
    const struct {
        const char* label;
        QueryPtr query;
        const char* with_help;
        Value ordinary;
    } cases[] = {
        {"open",
         Query::create<QueryOpen>(
             asked({.question = "Q?", .help_text = "Help", .reply_type = ReplyType::TEXT})),
         "Help\n\nQ?", Value("text")},
        {"choice",
         Query::create<QueryChoice>(asked({.question = "Q",
                                           .help_text = "Help",
                                           .reply_type = ReplyType::TEXT,
                                           .limits = text_list({"a"})})),
         "Help\nQ:\n\n0) a\n", Value("a")},
        {"several choices, help first among others",
         Query::create<QueryMultipleChoices>(asked({.question = "Q",
                                                    .help_text = "Help",
                                                    .reply_type = ReplyType::TEXT,
                                                    .limits = text_list({"a"})})),
         "Help\nQ:\n\n0) a\n", Value("0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Taken before help is asked for, so that the end of the loop can check that the text
        // returns to exactly this.
        const std::string plain = c.query->get_result();
        // The question mark makes this a request for help even though a valid position, 0, stands
        // beside it. Such a reply is invalid and has no result, but it changes what the query
        // shows next.
        const auto help = c.query->reply_to(Value("? 0"));
        EXPECT_EQ(help->get_validity(), false);
        EXPECT_TRUE(help->get_result().is_absent());
        EXPECT_EQ(c.query->get_result(), c.with_help);
        // A proper answer ends the help, so the next reading of the text is without it.
        EXPECT_EQ(c.query->reply_to(c.ordinary)->get_validity(), true);
        EXPECT_EQ(c.query->get_result(), plain);
    }
}

TEST_F(QueryTest, ChoiceByPositionOrByName) {
    // The mixed case is deliberate: " b " must find the entry, and the result must be "B" as the
    // limits spell it, not as it was typed.
    const auto letters = Query::create<QueryChoice>(
        asked({.reply_type = ReplyType::TEXT, .limits = text_list({"a", "B", "c"})}));
    const auto shapes = Query::create<QueryChoice>(asked(
        {.reply_type = ReplyType::ASPECTRATIO, .limits = every(model::ModeKind::ASPECT_RATIO)}));
    // A key name that reads as a position is taken by name.
    const auto keys = Query::create<QueryChoice>(
        asked({.reply_type = ReplyType::NOTE, .limits = text_list({"2", "1", "0"})}));
    // The names in keys run against their positions, which shows which reading wins. "0" matches a
    // name and gives "0", though position 0 holds "2". "+0" matches no name, so it is read as
    // position 0 and gives "2".
    const struct {
        const char* label;
        QueryChoice& query;
        Value given;
        Value expected;  // absent: invalid
    } cases[] = {
        {"last position", *letters, Value("2"), Value("c")},
        {"past the end", *letters, Value("3"), Value()},
        {"negative", *letters, Value("-1"), Value()},
        {"signed", *letters, Value("+1"), Value("B")},
        {"not a whole number", *letters, Value("1.0"), Value()},
        {"integer value", *letters, Value(0), Value("a")},
        {"name in another case, blanks around", *letters, Value(" b "), Value("B")},
        {"unknown word", *letters, Value("d"), Value()},
        {"member name in lower case", *shapes, Value("widescreen"),
         member(AspectRatio::WIDESCREEN)},
        {"member name in capitals", *shapes, Value("A4"), member(AspectRatio::A4)},
        {"member itself", *shapes, member(AspectRatio::SQUARE), member(AspectRatio::SQUARE)},
        {"member of another enumeration", *shapes, member(InputMode::TAVRI), Value()},
        {"position among members", *shapes, Value("4"), member(AspectRatio::VERTPANEL)},
        {"key name before position", *keys, Value("0"), Value("0")},
        {"position when no name matches", *keys, Value("+0"), Value("2")},
    };
    // The cases share three query objects, so the same query is answered many times over. A result
    // must depend on the latest answer alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = answer(c.query, c.given);
        EXPECT_EQ(outcome.valid, !c.expected.is_absent());
        EXPECT_EQ(outcome.result, c.expected);
    }
    // The index can be asked for an answer passed in directly. The name is matched without regard
    // to case, and SQUARE is the third member, hence 2.
    EXPECT_EQ(shapes->get_answer_index(Value("square")), 2U);
}

TEST_F(QueryTest, SeveralChoicesOfRenderModes) {
    // Makes a new query for each case, so that no earlier reply can affect the next one.
    const auto ask = [] {
        return Query::create<QueryMultipleChoices>(
            asked({.reply_type = ReplyType::RENDERMODES,
                   .limits = every(model::ModeKind::RENDER_MODE),
                   .default_answer = Value("all")}));
    };
    const Value html = member(RenderMode::HTML), png = member(RenderMode::PNG);
    // Commas, semicolons, blanks and tabs all separate items. "0, 2;5" splits into 0, 2 and 5,
    // which are the positions of HTML, PNG and TAVRIASCII. The order of the answer is kept, and a
    // repeat is not merged: "2 2" gives PNG twice.
    const struct {
        const char* label;
        Value given;
        std::optional<Value::List> expected;  // absent: invalid
    } cases[] = {
        {"positions with comma and semicolon", Value("0, 2;5"),
         Value::List{html, png, member(RenderMode::TAVRIASCII)}},
        {"a repeat", Value("2 2"), Value::List{png, png}},
        {"names and tabs", Value("png\tHTML"), Value::List{png, html}},
        {"empty answer gives the default, every mode", Value(""),
         every(model::ModeKind::RENDER_MODE).as_list()},
        {"all", Value("all"), every(model::ModeKind::RENDER_MODE).as_list()},
        {"All with a capital", Value("All"), std::nullopt},
        {"commas alone", Value(",,,"), std::nullopt},
        {"one position out of range", Value("1 10"), std::nullopt},
        {"the short names of the command line", Value("json grid english jianpu doremi pdf"),
         Value::List{member(RenderMode::TAVRIJSON), member(RenderMode::TAVRIASCII),
                     member(RenderMode::ENGLISHASCII), member(RenderMode::JIANPUASCII),
                     member(RenderMode::DOREMIASCII), member(RenderMode::PDF)}},
        {"a short name that is no format", Value("htm"), std::nullopt},
        {"a list of members", Value(Value::List{png}), Value::List{png}},
        {"a single member", html, Value::List{html}},
    };
    // One bad item spoils the whole answer: "1 10" is invalid although position 1 exists. The word
    // "all" must be in lower case, whereas member names may be written in either case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto query = ask();
        const Outcome outcome = answer(*query, c.given);
        EXPECT_EQ(outcome.valid, c.expected.has_value());
        EXPECT_EQ(outcome.result, c.expected ? Value(*c.expected) : Value());
    }
    // The indices keep one slot for each item typed, even when the reply as a whole is invalid.
    // For "1 x" the slots are 1 and nullopt, which shows which item was not understood.
    const auto query = ask();
    static_cast<void>(query->reply_to(Value("1 x")));
    EXPECT_EQ(query->get_answer_indices(),
              (std::vector<std::optional<std::size_t>>{1, std::nullopt}));
}

TEST_F(QueryTest, SeveralChoicesWithoutDefaultRefuseBlanks) {
    const auto query = Query::create<QueryMultipleChoices>(
        asked({.reply_type = ReplyType::TEXT, .limits = text_list({"a", "b"})}));
    // There is no default to fall back on here. The second answer holds nothing but separators, so
    // no item is left after splitting and it is refused like the blank one.
    EXPECT_EQ(answer(*query, Value("")).valid, false);
    EXPECT_EQ(answer(*query, Value(" ; ")).valid, false);
}

TEST_F(QueryTest, BooleanLimitsAreSettledAtConstruction) {
    // The settled limits alternate between yes and no. Two words are followed by their initials,
    // so "oui" and "non" become oui, non, o, n. "yes" and "yo" share an initial that could not
    // tell them apart, so none is added. With fewer than two words the limits fall back to y and
    // n, given twice.
    const struct {
        const char* label;
        Value given;
        Value expected;
    } cases[] = {
        {"none given", Value(), text_list({"y", "n", "y", "n"})},
        {"words with different initials", text_list({"yes", "no"}),
         text_list({"yes", "no", "y", "n"})},
        {"words with the same initial", text_list({"yes", "yo"}), text_list({"yes", "yo"})},
        {"an unpaired last word is dropped", text_list({"oui", "non", "peut-être"}),
         text_list({"oui", "non", "o", "n"})},
        {"one word only", text_list({"ja"}), text_list({"y", "n", "y", "n"})},
        {"initials of any script", text_list({"是", "否"}), text_list({"是", "否", "是", "否"})},
    };
    // An initial is a whole character, not a byte: "是" is its own initial and therefore appears
    // twice in the expected list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto query =
            Query::create<QueryBoolean>(asked({.reply_type = ReplyType::TEXT, .limits = c.given}));
        EXPECT_EQ(Value(*query->get_limits()), c.expected);
    }
}

TEST_F(QueryTest, YesOrNoAnswers) {
    const auto query = Query::create<QueryBoolean>(
        asked({.reply_type = ReplyType::TEXT, .limits = text_list({"yes", "no"})}));
    // The limits in force are yes, no, y, n. Positions 0 and 2 therefore mean true and 1 and 3
    // mean false, while 4 is past the end.
    const struct {
        const char* given;
        Value expected;  // absent: invalid
    } cases[] = {
        {"yes", Value(true)}, {"Y", Value(true)},  {"0", Value(true)},  {"2", Value(true)},
        {"no", Value(false)}, {"n", Value(false)}, {"1", Value(false)}, {" 3 ", Value(false)},
        {"4", Value()},       {"maybe", Value()},  {"", Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const Outcome outcome = answer(*query, Value(c.given));
        EXPECT_EQ(outcome.valid, !c.expected.is_absent());
        EXPECT_EQ(outcome.result, c.expected);
    }
}

TEST_F(QueryTest, YesOrNoInAnyLanguageAlsoTakesTheEnglishWords) {
    // The French limits settle to oui, non, o, n, so "yes" and "y" are not among them and are
    // accepted on top of them. Positions still count the language's own entries: 2 is "o" and 3 is
    // "n". Words must match whole, which is why "yess" fails, and "si" shows that other languages
    // are not tried.
    const struct {
        const char* language;
        Value words;
        std::vector<std::pair<const char*, Value>> answers;  // absent: invalid
    } cases[] = {
        {"French",
         text_list({"oui", "non"}),
         {{"oui", Value(true)},
          {"O", Value(true)},
          {"yes", Value(true)},
          {"Yes", Value(true)},
          {"y", Value(true)},
          {"non", Value(false)},
          {"no", Value(false)},
          {"n", Value(false)},
          {"2", Value(true)},
          {"3", Value(false)},
          {"si", Value()},
          {"yess", Value()}}},
        {"Vietnamese",
         text_list({"có", "không"}),
         {{"có", Value(true)}, {"yes", Value(true)}, {"k", Value(false)}, {"NO", Value(false)}}},
        {"Chinese",
         text_list({"是", "否"}),
         {{"是", Value(true)}, {"y", Value(true)}, {"否", Value(false)}, {"no", Value(false)}}},
    };
    for (const auto& c : cases) {
        const auto query =
            Query::create<QueryBoolean>(asked({.reply_type = ReplyType::TEXT, .limits = c.words}));
        // The question shows the language's own words only.
        EXPECT_THAT(query->get_result(), Not(HasSubstr("yes")));
        for (const auto& [given, expected] : c.answers) {
            // The trace names both the language and the answer, since the same answer occurs under
            // several languages.
            SCOPED_TRACE(fmt::format("{}: {}", c.language, given));
            const Outcome outcome = answer(*query, Value(given));
            EXPECT_EQ(outcome.valid, !expected.is_absent());
            EXPECT_EQ(outcome.result, expected);
        }
    }
}

TEST_F(QueryTest, NumbersWithinRanges) {
    // Integer bounds also demand a whole value, so 120.5 is refused although it lies between 12
    // and 1200.
    const auto tempo =
        Query::create<QueryOpen>(asked({.reply_type = ReplyType::NUMBER,
                                        .limits = Value(Value::List{Value(12), Value(1200)}),
                                        .default_answer = Value(220)}));
    const auto octave =
        Query::create<QueryOpen>(asked({.reply_type = ReplyType::NUMBER,
                                        .limits = Value(Value::List{Value(-6), Value(6)}),
                                        .default_answer = Value(0)}));
    // The larger bound comes first on purpose: 1.5 and 0.75 lie between 0.5 and 2.5 and must pass
    // all the same. Real bounds also lift the demand for a whole number.
    const auto ratio = Query::create<QueryOpen>(asked(
        {.reply_type = ReplyType::NUMBER, .limits = Value(Value::List{Value(2.5), Value(0.5)})}));
    const auto free = Query::create<QueryOpen>(asked({.reply_type = ReplyType::NUMBER}));
    // Its range leaves out 0. A blank without a default is read as 0, which passes for the query
    // without bounds but falls below 1 here and is invalid.
    const auto positive = Query::create<QueryOpen>(asked(
        {.reply_type = ReplyType::NUMBER, .limits = Value(Value::List{Value(1), Value(10)})}));
    // A fraction is worked out and gives a real: "240/2" becomes 120.0, which is whole and within
    // the bounds. Both of its parts must be integers, so "240.0/2" is refused. A division by zero,
    // an infinity or an exponent too large for a real makes the answer invalid and does not throw.
    const struct {
        const char* label;
        Query& query;
        Value given;
        Value expected;  // absent: invalid
    } cases[] = {
        {"lowest", *tempo, Value("12"), Value(12)},
        {"highest", *tempo, Value("1200"), Value(1200)},
        {"below", *tempo, Value("11"), Value()},
        {"not whole", *tempo, Value("120.5"), Value()},
        {"whole real", *tempo, Value("120.0"), Value(120.0)},
        {"fraction", *tempo, Value("240/2"), Value(120.0)},
        {"exponent", *tempo, Value("1.2e2"), Value(120.0)},
        {"word", *tempo, Value("fast"), Value()},
        {"blank gives the default", *tempo, Value(""), Value(220)},
        {"dash gives the default", *tempo, Value("-"), Value(220)},
        {"default value itself", *tempo, Value(220), Value(220)},
        {"division by zero", *tempo, Value("5/0"), Value()},
        {"fraction of reals", *tempo, Value("240.0/2"), Value()},
        {"lowest octave", *octave, Value("-6"), Value(-6)},
        {"below the lowest octave", *octave, Value("-7"), Value()},
        {"signed octave", *octave, Value("+6"), Value(6)},
        {"not a number", *octave, Value("nan"), Value()},
        {"infinity", *octave, Value("inf"), Value()},
        {"overflowing exponent", *free, Value("1e999"), Value()},
        {"real bounds in any order", *ratio, Value("1.5"), Value(1.5)},
        {"real bounds admit any real", *ratio, Value(".75"), Value(0.75)},
        {"no bounds, blank reads as zero", *free, Value(""), Value(0)},
        {"bounds and no default, blank reads as zero", *positive, Value(""), Value()},
        {"huge integer", *free, Value("123456789012345678901234"),
         Value(123456789012345678901234.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = answer(c.query, c.given);
        EXPECT_EQ(outcome.valid, !c.expected.is_absent());
        // The kind is checked apart from the value because it depends on how the number was
        // written: "12" gives an integer and "120.0" a real. An integer with too many digits for
        // the integer kind, like the last case, comes out as a real.
        EXPECT_EQ(outcome.result.kind(), c.expected.kind());
        EXPECT_EQ(outcome.result, c.expected);
    }
}

TEST_F(QueryTest, BlanksAndDefaults) {
    // Passing an absent value makes a text query without a default, so one helper serves both
    // sorts of case.
    const auto text = [](Value default_answer) {
        return Query::create<QueryOpen>(
            asked({.reply_type = ReplyType::TEXT, .default_answer = std::move(default_answer)}));
    };
    const auto other = Query::create<QueryOpen>(asked({}));
    // A blank and a lone dash both ask for the default, and without one they are invalid. An empty
    // default is still a default, unlike an absent one, so it makes a blank answer valid. Other
    // text is trimmed at both ends before it becomes the result, and a list that mixes kinds is
    // refused.
    const struct {
        const char* label;
        QueryPtr query;
        Value given;
        std::optional<bool> valid;
        Value result;
    } cases[] = {
        {"blank without default", text(Value()), Value("  "), false, Value()},
        {"dash without default", text(Value()), Value("-"), false, Value()},
        {"blank with a default", text(Value("Nameless")), Value(""), true, Value("Nameless")},
        {"dash with a default", text(Value("Nameless")), Value("-"), true, Value("Nameless")},
        {"empty default accepts blanks", text(Value("")), Value(" "), true, Value("")},
        {"answer trimmed", text(Value()), Value("  My song "), true, Value("My song")},
        {"free answer needs something", other, Value(""), false, Value()},
        {"free answer", other, Value("anything"), true, Value("anything")},
        {"absent answer", other, Value(), false, Value()},
        {"list of mixed kinds", other, Value(Value::List{Value("a"), Value(1)}), false, Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = answer(*c.query, c.given);
        EXPECT_EQ(outcome.valid, c.valid);
        EXPECT_EQ(outcome.result, c.result);
    }
}

TEST_F(QueryTest, TextPatternMustBeFound) {
    const auto pattern = [](const char* limit) {
        return Query::create<QueryOpen>(
            asked({.reply_type = ReplyType::TEXT, .limits = Value(limit)}));
    };
    // The pattern is searched for, not matched against the whole answer: "^[A-G]" finds the C of
    // "C#" and ignores the rest.
    EXPECT_EQ(answer(*pattern("^[A-G]"), Value("C#")).valid, true);
    EXPECT_EQ(answer(*pattern("^[A-G]"), Value("H")).valid, false);
    // The match lies in the middle of the answer, and the accented letter must be found as it
    // stands.
    EXPECT_EQ(answer(*pattern("é"), Value("café noir")).valid, true);
    // The unclosed bracket keeps the pattern from compiling. QueryOpen::check_reply() then returns
    // the verdict of the base check, which is true for this answer.
    EXPECT_EQ(answer(*pattern("(unclosed"), Value("anything")).valid, true);
}

// Adds a real folder to the fixture, because file answers are checked against the disk.
class FilePathTest : public QueryTest {
protected:
    // m_folder is a member, so it exists before this body runs even though it is declared further
    // down. The folder ends up with song.txt, tune.midi and a subfolder named sub.
    FilePathTest() {
        fs::create_directories(m_folder / "sub");
        m_folder.write("song.txt", "A1");
        m_folder.write("tune.midi");
    }

    // Sets no default, so a blank answer to these queries is refused.
    QueryPtr file_query(Value limits) const {
        return Query::create<QueryOpen>(
            asked({.reply_type = ReplyType::FILEPATH, .limits = std::move(limits)}));
    }

    // googletest creates a new fixture object for every test, so each test fills its folder afresh
    // and cannot see changes made by another.
    support::testing::TempDir m_folder{"tavri_file_query_"};
};

TEST_F(FilePathTest, NamesMustBeFilesOfTheFoldersWithAnAllowedExtension) {
    // The folder goes into the limits as text, and the answers are looked up relative to it:
    // "song.txt" is found although it is not a path from the working directory.
    const Value folder(m_folder.path().string());
    // A name must lead to an existing file, so "sub" fails as a folder, while "sub/../song.txt" is
    // reduced to song.txt and passes. An extension is accepted when the allowed one occurs within
    // it: ".mid" is part of ".midi", and "txt" is part of ".txt". With an empty list the query has
    // no limits, so even a file that does not exist is accepted.
    const struct {
        const char* label;
        Value limits;
        const char* given;
        bool valid;
    } cases[] = {
        {"file of the folder", folder, "song.txt", true},
        {"normalised path", folder, "sub/../song.txt", true},
        {"missing file", folder, "other.txt", false},
        {"a folder is no file", folder, "sub", false},
        {"allowed extension", Value(Value::List{folder, Value(".txt")}), "song.txt", true},
        {"extension written without dot", Value(Value::List{folder, Value("txt")}), "song.txt",
         true},
        {"other extension", Value(Value::List{folder, Value(".mid")}), "song.txt", false},
        {"extension found inside a longer one", Value(Value::List{folder, Value(".mid")}),
         "tune.midi", true},
        {"limits given as an empty list check nothing", Value(Value::List{}), "nowhere.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(answer(*file_query(c.limits), Value(c.given)).valid, c.valid);
    }
}

TEST_F(FilePathTest, ABlankDefaultLetsTheQuestionBePassedOver) {
    const Value folder(m_folder.path().string());
    // The default is what makes the question passable; the folder limit is the same as for the
    // last query of this test.
    const auto passable = Query::create<QueryOpen>(
        asked({.reply_type = ReplyType::FILEPATH, .limits = folder, .default_answer = Value("")}));
    EXPECT_EQ(answer(*passable, Value(" ")).valid, true);
    // The default helps a blank answer only. A name that is typed must still lead to a file in the
    // folder.
    EXPECT_EQ(answer(*passable, Value("other.txt")).valid, false);
    // The same folder without a default: now the blank answer is refused.
    EXPECT_EQ(answer(*file_query(folder), Value("")).valid, false);
}

}  // namespace
}  // namespace tavri::dialogue
