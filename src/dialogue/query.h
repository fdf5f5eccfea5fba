#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/answer_numbers.h"
#include "dialogue/locutor.h"
#include "dialogue/reply_type.h"
#include "dialogue/value.h"

// Typed questions sent from one puppet to another, and the rules that judge their answers.
namespace tavri::dialogue {

class Query;
class Reply;
using QueryPtr = std::shared_ptr<Query>;
using LocutorList = std::vector<Locutor>;

enum class QueryClass {
    QUERY,
    QUERY_CHOICE,
    QUERY_MULTIPLE_CHOICES,
    QUERY_BOOLEAN,
    QUERY_OPEN,
    INFORMATION
};

// "Query", "QueryChoice"...
[[nodiscard]] std::string_view query_class_name(QueryClass query_class);

// The construction fields of every query class; all optional.
struct QueryOptions {
    std::optional<std::string> name{};  // the question when absent
    Locutor sender{};
    Locutor recipient{};
    std::optional<std::string> question{};
    std::optional<std::string> foreword{};
    std::optional<std::string> afterword{};
    std::optional<std::string> help_text{};
    std::optional<std::string> input_tip{};
    ReplyType reply_type = ReplyType::OTHER;
    bool expect_long_answer = false;
    Value limits{};          // absent, one value, or a list (absent and empty entries are dropped)
    Value default_answer{};  // used for blank answers; absent when there is none
    std::vector<QueryPtr> prerequisites{};
};

class Query : public std::enable_shared_from_this<Query> {
protected:
    // Only the factories build queries, so that every query is checked and packed.
    struct Token {
        explicit Token() = default;
    };

public:
    // Builds a query of class T, checks it and computes its question text and identifier.
    // Throws InvalidQueryError (or InvalidQueryTypeError) for a malformed query.
    template <class T>
    requires std::derived_from<T, Query>
    [[nodiscard]] static std::shared_ptr<T> create(QueryOptions options) {
        auto query = std::make_shared<T>(Token{}, std::move(options));
        query->check_and_pack();
        return query;
    }

    Query(Token token, QueryOptions options);
    virtual ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    [[nodiscard]] virtual QueryClass get_class() const { return QueryClass::QUERY; }
    // QueryChoice and its subclasses.
    [[nodiscard]] bool is_choice() const;

    [[nodiscard]] const std::string& get_name() const { return m_name; }
    [[nodiscard]] const Locutor& get_sender() const { return m_sender; }
    [[nodiscard]] const Locutor& get_recipient() const { return m_recipient; }
    [[nodiscard]] std::optional<std::string> get_sender_locale() const { return m_sender.locale(); }
    [[nodiscard]] std::optional<std::string> get_recipient_locale() const {
        return m_recipient.locale();
    }
    // The texts read as empty when absent.
    [[nodiscard]] const std::string& get_question() const;
    [[nodiscard]] const std::string& get_foreword() const;
    [[nodiscard]] const std::string& get_afterword() const;
    [[nodiscard]] const std::string& get_help_text() const;
    [[nodiscard]] const std::string& get_input_tip() const;
    [[nodiscard]] ReplyType get_reply_type() const { return m_reply_type; }
    [[nodiscard]] bool get_expect_reply() const { return m_expect_reply; }
    [[nodiscard]] bool get_expect_long_answer() const { return m_expect_long_answer; }
    // An empty list when the limits are absent, absent when they were given as an empty list.
    [[nodiscard]] std::optional<Value::List> get_limits() const;
    [[nodiscard]] const Value& get_default_answer() const { return m_default; }
    [[nodiscard]] const std::vector<QueryPtr>& get_prerequisites() const { return m_prerequisites; }
    // The complete question text.
    [[nodiscard]] const std::string& get_result() const { return m_result; }
    [[nodiscard]] const std::shared_ptr<Reply>& get_reply() const { return m_reply; }
    [[nodiscard]] bool get_is_replied() const { return m_is_replied; }
    [[nodiscard]] bool get_is_sent() const { return m_is_sent; }
    [[nodiscard]] bool get_help_required() const { return m_help_required; }
    // The attached reply's validity (evaluated again unless already true); absent without reply.
    [[nodiscard]] std::optional<bool> get_reply_validity();
    [[nodiscard]] const std::string& get_identifier() const { return m_identifier; }
    [[nodiscard]] std::optional<double> get_sent_time() const { return m_sent_time; }
    // The answers that count as blank: the empty text, the empty list and "-".
    [[nodiscard]] static const Value::List& get_blanks();
    [[nodiscard]] static bool is_blank(const Value& answer);

    // A text as given, or a puppet's name; lowercased and trimmed.
    [[nodiscard]] static std::string get_locutor_name(const Locutor& locutor);
    // False for nobody. Throws InvalidQueryError when the locutor is outside `allowed` (absent
    // means everyone) or inside `forbidden`.
    [[nodiscard]] bool check_locutor(
        const Locutor& locutor, const std::optional<LocutorList>& allowed = std::nullopt,
        const std::optional<LocutorList>& forbidden = std::nullopt) const;
    [[nodiscard]] bool check_sender(
        const std::optional<LocutorList>& allowed = std::nullopt,
        const std::optional<LocutorList>& forbidden = std::nullopt) const;
    // Also throws when the recipient is the sender (both nobody included).
    [[nodiscard]] bool check_recipient(
        const std::optional<LocutorList>& allowed = std::nullopt,
        const std::optional<LocutorList>& forbidden = std::nullopt) const;
    // Throws InvalidQueryError unless the question is a text.
    [[nodiscard]] bool check_question() const;
    // Throws InvalidQueryError or InvalidQueryTypeError for limits or a default that do not fit.
    [[nodiscard]] bool check_limits() const;
    // Whether the attached reply is valid; absent without reply. Updates the replied flag.
    [[nodiscard]] virtual std::optional<bool> check_reply();
    // True when every prerequisite holds a valid reply.
    [[nodiscard]] bool check_prerequisites() const;

    // Rebuilds the complete question text from the parts and returns it.
    const std::string& build_result();
    // Computes the identifier (an MD5 digest of the locutors, texts, limits and prerequisites).
    const std::string& hash_identifier();
    // Runs the construction checks, builds the question text and the identifier.
    void check_and_pack();
    // Sets the sent time to now and returns it.
    double stamp();
    // Stamps the query and hands it to the recipient given (else its own recipient) when that
    // is a puppet. Throws QueryRepliedError when the query already holds a valid reply.
    bool send(const Locutor& recipient = {});

    // Trims a text, drops absent and empty entries of a list, and puts the default (or "0"
    // for numbers) in place of a blank.
    [[nodiscard]] Value sanitize_answer(Value answer) const;
    // Attaches a new reply made of the answer and returns it. Throws InvalidReplyError, with
    // the reply attached, when a prerequisite is not satisfied.
    virtual std::shared_ptr<Reply> reply_to(Value answer);
    // The typed result of a valid answer.
    [[nodiscard]] virtual Value typed_result(const Value& answer) const;

    [[nodiscard]] std::string debug_form() const;

protected:
    // The question text of this class, from the current parts.
    [[nodiscard]] virtual std::string compose_result() const;
    // The parts shared by every class: help text (while required), foreword, question, afterword.
    [[nodiscard]] std::vector<std::string> result_parts(std::string question_line,
                                                        std::string help_suffix) const;
    // The base rule of check_reply, without subclass rules.
    [[nodiscard]] std::optional<bool> check_reply_base();
    // The answers of the attached reply as a list (a single answer is a list of one).
    [[nodiscard]] Value::List reply_answers() const;
    void set_expect_reply(bool expect) { m_expect_reply = expect; }
    [[nodiscard]] const std::optional<Value::List>& stored_limits() const { return m_limits; }

private:
    void update_help_flag(const Value& answer);
    [[nodiscard]] bool check_number_range(const Value& answer) const;
    [[nodiscard]] bool check_file_path(const Value& answer) const;

    std::string m_name;
    Locutor m_sender;
    Locutor m_recipient;
    std::optional<std::string> m_question;
    std::optional<std::string> m_foreword;
    std::optional<std::string> m_afterword;
    std::optional<std::string> m_help_text;
    std::optional<std::string> m_input_tip;
    ReplyType m_reply_type;
    bool m_expect_long_answer;
    std::optional<Value::List> m_limits;
    Value m_default;
    std::vector<QueryPtr> m_prerequisites;
    std::string m_identifier;
    std::optional<double> m_sent_time;
    bool m_expect_reply = true;
    std::shared_ptr<Reply> m_reply;
    std::string m_result;
    bool m_is_sent = false;
    bool m_is_replied = false;
    bool m_help_required = false;
};

// Builds a query of the class named; the same checks as Query::create.
[[nodiscard]] QueryPtr make_query(QueryClass query_class, QueryOptions options);

}  // namespace tavri::dialogue
