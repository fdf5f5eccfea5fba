/*
 * These tests check how a query memory selects, sorts and removes queries. A fixture gives each
 * memory test a maker, a player and an empty memory owned by the player; a test fills it, sends or
 * answers some of the queries, then compares the recalled lists with the expected ones. The lists
 * hold the same query objects in a definite order, so both identity and position count. Storing
 * order is often made to differ from sending or dependency order, so that a result left unsorted
 * would fail.
 */
#include "dialogue/query_memory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialogue/errors.h"
#include "dialogue/query_choice.h"
#include "dialogue/query_open.h"
#include "dialogue/testing.h"

namespace tavri::dialogue {
namespace {

using testing::DialogueTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::TestPuppet;

class QueryMemoryTest : public DialogueTest {
protected:
    // Builds a query from the maker to the player, so for the fixture memory it passes TO_ME and
    // not FROM_ME. The question repeats the name, which gives text patterns a second field to hit.
    // Two calls with the same name yield distinct objects with equal identifiers, which the repeat
    // tests rely on.
    QueryPtr open(const char* name, ReplyType type = ReplyType::TEXT,
                  std::vector<QueryPtr> prerequisites = {}) {
        return Query::create<QueryOpen>({.name = name,
                                         .sender = m_maker,
                                         .recipient = m_player,
                                         .question = std::string("Question of ") + name,
                                         .reply_type = type,
                                         .prerequisites = std::move(prerequisites)});
    }

    TestPuppet m_maker{"maker"};
    TestPuppet m_player{"player"};
    // Keeps the address of m_player without owning it, so it is declared after the puppet: it is
    // built later and destroyed earlier.
    QueryMemory m_memory{&m_player};
};

TEST_F(QueryMemoryTest, RecallByCriterion) {
    const QueryPtr notes = open("notes");
    const QueryPtr notes_file = open("notes_file", ReplyType::OTHER);
    const QueryPtr mode = open("musical_notation", ReplyType::INPUTMODE);
    // notes_file goes in ahead of notes, so a plain pattern search for "notes" would return it
    // too; the "name" case shows that an equal field wins.
    m_memory.store({notes_file, notes, mode});

    // Text is trimmed and matched without regard to case: " QUESTION OF NOTES_ " finds "Question
    // of notes_file" but not "Question of notes", which lacks the underscore. A malformed pattern
    // gives an empty list instead of an exception. With three queries the valid positions run from
    // -3 to 2, so 3 and -4 find nothing.
    const struct {
        const char* label;
        Criterion criterion;
        std::vector<QueryPtr> expected;
    } cases[] = {
        {"nothing", {}, {notes_file, notes, mode}},
        {"empty text", "", {notes_file, notes, mode}},
        {"name", "notes", {notes}},
        {"pattern over text fields", "file|NOTATION", {notes_file, mode}},
        {"pattern lowercased", " QUESTION OF NOTES_ ", {notes_file}},
        {"pattern that does not compile", "(notes", {}},
        {"reply type", ReplyType::INPUTMODE, {mode}},
        {"reply type nobody has", ReplyType::NUMBER, {}},
        {"first position", 0, {notes_file}},
        {"last position", -1, {mode}},
        {"past the end", 3, {}},
        {"before the start", -4, {}},
        {"stored query", notes, {notes}},
        {"query not stored", open("elsewhere"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(m_memory.recall(c.criterion), c.expected);
    }
    // With its exact match gone, "notes" is searched inside the fields; "musical_notation" does
    // not contain it and stays out.
    m_memory.erase(notes);
    EXPECT_EQ(m_memory.recall("notes"),
              (std::vector<QueryPtr>{notes_file}));  // the pattern takes over
    // The spaces around the identifier must not prevent the match.
    EXPECT_EQ(m_memory.recall_by_identifier(" " + mode->get_identifier() + " "),
              std::vector<QueryPtr>{mode});
}

TEST_F(QueryMemoryTest, ReplyTypeCriterionNeverFallsBackToAPattern) {
    // The question spells the name of a reply type while the actual type is TEXT, so the typed
    // criterion must find nothing and the text one must find the query.
    m_memory.store(Query::create<QueryOpen>({.sender = m_maker,
                                             .recipient = m_player,
                                             .question = "INPUTMODE",
                                             .reply_type = ReplyType::TEXT}));
    EXPECT_THAT(m_memory.recall(ReplyType::INPUTMODE), IsEmpty());
    EXPECT_THAT(m_memory.recall("inputmode"), ::testing::SizeIs(1));
}

TEST_F(QueryMemoryTest, EnumerationCriterionFindsDefaults) {
    const QueryPtr shape =
        Query::create<QueryOpen>({.sender = m_maker,
                                  .recipient = m_player,
                                  .question = "Q",
                                  .default_answer = Value(EnumValue::of(model::AspectRatio::A4))});
    // The other query has no default answer, so the member can only be found through the default
    // of shape.
    m_memory.store({open("other"), shape});
    EXPECT_EQ(m_memory.recall(EnumValue::of(model::AspectRatio::A4)), std::vector<QueryPtr>{shape});
}

TEST_F(QueryMemoryTest, FiltersAndSorts) {
    const QueryPtr answered = open("b_answered");
    const QueryPtr wrong = open("c_wrong");
    const QueryPtr waiting = open("a_waiting");
    const QueryPtr from_player =
        Query::create<Information>({.sender = m_player, .recipient = m_maker, .question = "Hi"});
    m_memory.store({answered, wrong, waiting, from_player});
    // Sending order is waiting, answered, wrong, whereas storing order is answered, wrong,
    // waiting; the DATE cases depend on this difference. from_player is never sent.
    waiting->send();
    answered->send();
    wrong->send();
    static_cast<void>(answered->reply_to(Value("yes")));
    // An empty text still counts as a reply, but not as a valid one: wrong passes REPLIED and
    // INVALID_REPLY together.
    static_cast<void>(wrong->reply_to(Value("")));

    using F = Filter;
    // Filters combine by conjunction: UNSATISFIED alone keeps wrong, waiting and from_player, and
    // adding TO_ME drops from_player, which goes to the maker.
    const struct {
        const char* label;
        RecallOptions options;
        std::vector<QueryPtr> expected;
    } cases[] = {
        {"replied", {{F::REPLIED}}, {answered, wrong}},
        {"valid", {{F::VALID_REPLY}}, {answered}},
        {"invalid or none", {{F::INVALID_REPLY}}, {wrong, waiting, from_player}},
        {"unsatisfied to me", {{F::UNSATISFIED, F::TO_ME}}, {wrong, waiting}},
        {"from me", {{F::FROM_ME}}, {from_player}},
        {"unsent", {{F::UNSENT}}, {from_player}},
        {"information", {{F::INFORMATION}}, {from_player}},
        {"sent by date", {{F::SENT}, SortKey::DATE}, {waiting, answered, wrong}},
        {"by name", {{F::QUERY}, SortKey::NAME}, {waiting, answered, wrong}},
        {"unsent first by date", {{}, SortKey::DATE}, {from_player, waiting, answered, wrong}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(m_memory.recall_filtered(c.options), c.expected);
    }
    // In list order the last sent query is waiting, so this result shows that sending time
    // decides.
    EXPECT_EQ(m_memory.recall_last_sent(), wrong);
    EXPECT_EQ(m_memory.recall_first({F::TO_ME}), answered);
    // The one validly answered query has been sent, so nothing passes both filters and the result
    // is a null pointer.
    EXPECT_EQ(m_memory.recall_last({F::VALID_REPLY, F::UNSENT}), nullptr);
    // The invalid reply shortcut is narrower than the INVALID_REPLY filter: it leaves out waiting
    // and from_player, which have no reply at all.
    const struct {
        const char* label;
        std::vector<QueryPtr> (QueryMemory::*recall)(const RecallOptions&) const;
        std::vector<QueryPtr> expected;
    } shortcuts[] = {
        {"information", &QueryMemory::recall_information, {from_player}},
        {"unsent", &QueryMemory::recall_unsent, {from_player}},
        {"replied", &QueryMemory::recall_replied, {answered, wrong}},
        {"unreplied", &QueryMemory::recall_unreplied, {waiting, from_player}},
        {"invalid reply", &QueryMemory::recall_by_invalid_reply, {wrong}},
        {"unsatisfied", &QueryMemory::recall_unsatisfied, {wrong, waiting, from_player}},
    };
    for (const auto& c : shortcuts) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ((m_memory.*c.recall)({}), c.expected);
    }
    EXPECT_EQ(m_memory.recall_by_recipient(m_maker), std::vector<QueryPtr>{from_player});
    EXPECT_EQ(m_memory.recall_by_sender(m_maker, "wrong"), std::vector<QueryPtr>{wrong});
    EXPECT_TRUE(m_memory.has_query("waiting", {F::UNREPLIED}));
    EXPECT_FALSE(m_memory.has_query("answered", {F::UNREPLIED}));
}

TEST_F(QueryMemoryTest, RepeatsAndClean) {
    EXPECT_EQ(m_memory.recall_repeated(), std::nullopt);
    const QueryPtr first = open("tempo");
    m_memory.store(first);
    EXPECT_EQ(m_memory.recall_repeated(), std::nullopt);  // one query: absent, not empty

    // Stored between the two repeats, so they are found without being neighbours.
    const QueryPtr other = open("title");
    const QueryPtr again = open("tempo");
    ASSERT_EQ(first->get_identifier(), again->get_identifier());
    m_memory.store({other, again});
    EXPECT_EQ(m_memory.recall_repeated(), (std::vector<QueryPtr>{first, again}));
    // Filters apply before repeats are counted: nothing has been sent yet, so there is nothing to
    // erase.
    EXPECT_FALSE(m_memory.erase_repeated({Filter::SENT}));

    // The query stored first is sent last, so clean must keep it by sending time and not by list
    // position.
    again->send();
    first->send();  // sent last
    m_memory.clean();
    EXPECT_EQ(m_memory.queries(), (std::vector<QueryPtr>{first, other}));
}

TEST_F(QueryMemoryTest, TopologicalSort) {
    const QueryPtr a = open("a");
    const QueryPtr b = open("b", ReplyType::TEXT, {a});
    const QueryPtr c = open("c", ReplyType::TEXT, {b, a});
    // Stored in reverse, so each query starts ahead of what it depends on; a must move from last
    // to first.
    m_memory.store({c, b, a});
    EXPECT_EQ(m_memory.topological_sort(), (std::vector<QueryPtr>{a, b, c}));
    m_memory.flush();
    EXPECT_EQ(m_memory.queries(), (std::vector<QueryPtr>{a, b, c}));

    // A prerequisite listed twice waits for two placements: the query stored twice.
    const QueryPtr twice = open("twice", ReplyType::TEXT, {a, a});
    QueryMemory doubled(&m_player);
    doubled.store({twice, a, a});
    EXPECT_EQ(doubled.topological_sort(), (std::vector<QueryPtr>{a, a, twice}));

    const QueryPtr outside = open("outside");  // never stored: its dependants cannot be placed
    // In the first case no query is free at the start, which gives the circular message even
    // though the cause is an absent prerequisite. In the other two, one query (f or a) is placed
    // at index 0 and nothing can follow it, hence i=1.
    const struct {
        const char* label;
        std::vector<QueryPtr> store;
        const char* message;
    } failures[] = {
        {"no free query",
         {b, open("x", ReplyType::TEXT, {outside})},
         "Queries have a circular dependency"},
        {"a query that cannot be placed",
         {open("f"), open("y", ReplyType::TEXT, {outside}), b},
         "Topological sort has failed at i=1"},
        {"a prerequisite listed twice but stored once",
         {twice, a},
         "Topological sort has failed at i=1"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.label);
        QueryMemory memory(&m_player);
        memory.store(failure.store);
        try {
            memory.topological_sort();
            ADD_FAILURE() << "no error";
        } catch (const QueryMemoryError& error) {
            EXPECT_STREQ(error.what(), failure.message);
        }
        // A failed sort must leave the stored order as it was.
        EXPECT_EQ(memory.queries(), failure.store);
    }
}

TEST_F(QueryMemoryTest, ChronologicalSort) {
    const QueryPtr late = open("late");
    const QueryPtr early = open("early");
    const QueryPtr never = open("never");
    // Neither storing order nor names give the expected list: the unsent query moves to the front,
    // then early precedes late by sending time.
    m_memory.store({late, early, never});
    early->send();
    late->send();
    EXPECT_EQ(m_memory.chronological_sort(), (std::vector<QueryPtr>{never, early, late}));
}

TEST_F(QueryMemoryTest, Erase) {
    const QueryPtr notes = open("notes");
    const QueryPtr title = open("title");
    // The same query is stored twice, and erasing it later must remove both entries.
    m_memory.store({notes, title, notes});
    EXPECT_FALSE(m_memory.erase());
    EXPECT_FALSE(m_memory.erase(""));
    EXPECT_EQ(m_memory.size(), 3U);
    // True here means that a criterion was given, not that something was removed; the size stays
    // at 3.
    EXPECT_TRUE(m_memory.erase("nothing like it"));
    EXPECT_EQ(m_memory.size(), 3U);
    EXPECT_TRUE(m_memory.erase(notes));
    EXPECT_EQ(m_memory.queries(), std::vector<QueryPtr>{title});
    EXPECT_TRUE(m_memory.erase_all());
    EXPECT_EQ(m_memory.size(), 0U);
}

TEST_F(QueryMemoryTest, StoringNothingFails) {
    try {
        // The explicit type selects the overload for a single query, which rejects null.
        m_memory.store(QueryPtr{});
        ADD_FAILURE() << "no error";
    } catch (const InvalidQueryError& error) {
        EXPECT_STREQ(error.what(), "cannot store nothing in memory, only Query are supported");
    }
}

TEST_F(QueryMemoryTest, PrintOut) {
    // Empties the captured output first, so that the exact comparison below sees just what
    // print_out writes.
    static_cast<void>(m_output.take());
    m_memory.print_out();
    EXPECT_EQ(m_output.take(), "No query found in memory.\n");
    m_memory.store({open("tempo"), open("title")});
    // The heading counts the whole memory (2), while the numbering follows the recalled list:
    // title is stored at position 1 but printed as query#0.
    m_memory.print_out("title");
    const std::string printed = m_output.take();
    EXPECT_THAT(printed, HasSubstr("<QueryMemory, 2 queries>\n----query#0----\n<QueryOpen"));
    EXPECT_THAT(printed, HasSubstr("name='title'"));
    EXPECT_THAT(printed, ::testing::EndsWith("\n---------------\n"));
    EXPECT_THAT(printed, ::testing::Not(HasSubstr("query#1")));
}

TEST(QueryMemoryFilters, NamesRoundTrip) {
    // Names are the lowercase spelling of the enumerators, and an unknown name gives an absent
    // value instead of an error.
    EXPECT_EQ(filter_by_name("valid_reply"), Filter::VALID_REPLY);
    EXPECT_EQ(filter_name(Filter::TO_ME), "to_me");
    EXPECT_EQ(filter_by_name("everything"), std::nullopt);
}

}  // namespace
}  // namespace tavri::dialogue
