/*
 * Tests how queries behave between locutors: name matching and allowed or forbidden lists,
 * identifiers, the cycle of sending and replying, prerequisites, and the texts of the errors. Most
 * tests build options with asked(), which fills in what a test does not name, then create a query
 * and drive it through send() and reply_to(). Where an error is expected, the call stands in a try
 * block followed by ADD_FAILURE, so that a missing exception fails the test as surely as a wrong
 * message.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialogue/errors.h"
#include "dialogue/query.h"
#include "dialogue/query_choice.h"
#include "dialogue/query_open.h"
#include "dialogue/reply.h"
#include "dialogue/testing.h"

// Queries between locutors: who may ask whom, identity, sending, prerequisites, errors.
namespace tavri::dialogue {
namespace {

using testing::answer;
using testing::asked;
using testing::DialogueTest;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using testing::Outcome;
using ::testing::StartsWith;
using testing::TestPuppet;

class QuerySendingTest : public DialogueTest {};

TEST_F(QuerySendingTest, LocutorChecks) {
    TestPuppet maker("Music_Maker");
    TestPuppet player("player");
    const auto query = Query::create<QueryOpen>(asked({.sender = maker, .recipient = player}));
    EXPECT_EQ(Query::get_locutor_name(maker), "music_maker");
    EXPECT_EQ(Query::get_locutor_name(Locutor(" Bot ")), "bot");
    EXPECT_TRUE(query->check_sender(LocutorList{maker}));
    EXPECT_TRUE(query->check_sender(LocutorList{" MUSIC_maker "}));
    // A default-constructed locutor is turned down by a false return, not by an exception.
    EXPECT_FALSE(query->check_locutor(Locutor()));
    // The recipient is "player", which is not among the allowed names, so the check throws. The
    // message shows names in their normalised form: Music_Maker appears as 'music_maker'.
    try {
        static_cast<void>(query->check_recipient(LocutorList{maker, "web"}));
        ADD_FAILURE() << "no error";
    } catch (const InvalidQueryError& error) {
        EXPECT_EQ(error.what(),
                  fmt::format("locutor not allowed for Query ID={}: 'player'. It must be among "
                              "'music_maker, web'",
                              query->get_identifier()));
    }
    // With nullopt for the allowed list, only the forbidden list can cause the error.
    try {
        static_cast<void>(query->check_sender(std::nullopt, LocutorList{"music_maker"}));
        ADD_FAILURE() << "no error";
    } catch (const InvalidQueryError& error) {
        EXPECT_THAT(error.what(), HasSubstr("locutor forbidden for Query ID="));
        EXPECT_THAT(error.what(), HasSubstr("'music_maker'. It must not be among 'music_maker'"));
    }
}

TEST_F(QuerySendingTest, IdentifiersTellQueriesApart) {
    const auto first = Query::create<QueryOpen>(asked({.question = "Tempo?"}));
    // MatchesRegex must match the whole string, so the identifier is exactly 32 lower-case
    // hexadecimal digits.
    EXPECT_THAT(first->get_identifier(), MatchesRegex("[0-9a-f]{32}"));
    // Case and surrounding blanks do not count; texts, limits and prerequisites do.
    EXPECT_EQ(Query::create<QueryOpen>(asked({.sender = "MAKER ", .question = " tempo?"}))
                  ->get_identifier(),
              first->get_identifier());
    // Each variant departs from the first query in one respect; the third changes the reply type
    // together with the limits.
    const QueryPtr others[] = {
        Query::create<QueryOpen>(asked({.question = "Tempo!"})),
        Query::create<QueryOpen>(asked({.question = "Tempo?", .foreword = "Now"})),
        Query::create<QueryOpen>(
            asked({.question = "Tempo?", .reply_type = ReplyType::TEXT, .limits = Value("x")})),
        Query::create<QueryOpen>(asked({.question = "Tempo?", .prerequisites = {first}})),
        Query::create<QueryOpen>(asked({.recipient = "web", .question = "Tempo?"})),
    };
    for (const QueryPtr& other : others) {
        EXPECT_NE(other->get_identifier(), first->get_identifier()) << other->debug_form();
    }
}

TEST_F(QuerySendingTest, SendingStampsAndDelivers) {
    TestPuppet maker("maker");
    TestPuppet player("player");
    const auto query = Query::create<QueryOpen>(
        asked({.sender = maker, .recipient = player, .reply_type = ReplyType::TEXT}));
    EXPECT_FALSE(query->get_is_sent());
    EXPECT_EQ(query->get_sent_time(), std::nullopt);

    EXPECT_TRUE(query->send());
    EXPECT_TRUE(query->get_is_sent());
    // The exact value relies on a test clock: 1000.0 at this first send and 1001.0 at the second
    // one below.
    EXPECT_EQ(query->get_sent_time(), 1000.0);
    // Pointers are compared, so the recipient's memory must hold this very query and not an equal
    // copy.
    EXPECT_EQ(player.communicator().memory().queries(), std::vector<QueryPtr>{query});

    // A text query without a default refuses a blank answer, yet it still counts as replied.
    // Sending again is allowed because that reply is invalid, and it takes the query back to the
    // unreplied state.
    static_cast<void>(query->reply_to(Value("")));
    EXPECT_TRUE(query->get_is_replied());
    EXPECT_TRUE(query->send());  // an invalid reply may be asked again
    EXPECT_FALSE(query->get_is_replied());
    EXPECT_EQ(query->get_sent_time(), 1001.0);

    // A valid reply closes the query: from here send() throws instead of discarding the answer.
    static_cast<void>(query->reply_to(Value("fine")));
    try {
        query->send();
        ADD_FAILURE() << "no error";
    } catch (const QueryRepliedError& error) {
        EXPECT_STREQ(
            error.what(),
            "this question has already been correctly answered, you don't need to send it twice.");
    }
}

TEST_F(QuerySendingTest, PrerequisitesMustBeSatisfiedFirst) {
    const auto first =
        Query::create<QueryOpen>(asked({.question = "First?", .reply_type = ReplyType::TEXT}));
    const auto second =
        Query::create<QueryOpen>(asked({.question = "Second?", .prerequisites = {first, nullptr}}));
    // The null prerequisite given above is dropped at construction, so code that walks the list
    // does not meet it.
    EXPECT_EQ(second->get_prerequisites(), std::vector<QueryPtr>{first});
    try {
        static_cast<void>(second->reply_to(Value("x")));
        ADD_FAILURE() << "no error";
    } catch (const InvalidReplyError& error) {
        EXPECT_STREQ(error.what(), "This Query requires other queries to be satisfied first.");
    }
    ASSERT_NE(second->get_reply(), nullptr);  // the reply stays attached
    EXPECT_EQ(second->get_reply()->get_answer(), Value("x"));

    // Prerequisites are looked at when a reply comes in, not settled at creation: the answer
    // refused above passes once the first query has a valid reply.
    static_cast<void>(first->reply_to(Value("done")));
    EXPECT_EQ(second->reply_to(Value("x"))->get_validity(), true);
}

TEST_F(QuerySendingTest, InformationIsAcknowledgedByAnyAnswer) {
    const auto information = Query::create<Information>(asked({}));
    EXPECT_FALSE(information->get_expect_reply());
    // Before any reply the validity is unknown (nullopt), which is not the same as false.
    EXPECT_EQ(information->get_reply_validity(), std::nullopt);
    const Outcome outcome = answer(*information, Value("ok"));
    EXPECT_EQ(outcome.valid, true);
    EXPECT_EQ(outcome.result, Value(true));
}

TEST(Reply, NeedsAQuery) {
    try {
        Reply reply(nullptr, Value("x"));
        ADD_FAILURE() << "no error";
    } catch (const InvalidReplyError& error) {
        EXPECT_STREQ(error.what(), "this reply does not follow any query");
    }
}

TEST(QueryErrors, MessagesAndAbort) {
    // The message names the kind of the given value and not the value itself: 1.5 is reported as
    // "real".
    const InvalidQueryTypeError type_error("wrong", Value(1.5), Kind{ValueKind::TEXT});
    EXPECT_STREQ(type_error.what(), "wrong: text expected, real given.");
    // Going through the base class shows that a handler for InvalidQueryError also catches the
    // type error.
    const QueryError& as_query_error = type_error;
    EXPECT_NE(dynamic_cast<const InvalidQueryError*>(&as_query_error), nullptr);

    const QueriesExecutionAbort abort(QueryPtr{}, Value("Execution aborted by the player."));
    EXPECT_STREQ(abort.what(), "Execution aborted by the player.");
    // The null query still counts as one entry.
    EXPECT_EQ(abort.get_queries().size(), 1U);
    EXPECT_THAT(abort.debug_form(), StartsWith("<QueriesExecutionAbort"));
}

}  // namespace
}  // namespace tavri::dialogue
