/*
 * Implements the life of a query: construction, checks, sending, and judging the reply.
 * check_and_pack validates the parties, question and limits, then builds the shown text and the
 * identifier. send stamps the query and passes it to the recipient puppet; reply_to later cleans
 * the answer and wraps it in a Reply, and check_reply_base judges it against reply type, limits
 * and default. The help flag ties the two ends together: an answer of "?" changes the shown text
 * and keeps the reply from being valid.
 */
#include "dialogue/query.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <ranges>
#include <system_error>

#include "dialogue/errors.h"
#include "dialogue/puppet.h"
#include "dialogue/query_choice.h"
#include "dialogue/query_open.h"
#include "dialogue/reply.h"
#include "support/clock.h"
#include "support/md5.h"
#include "support/unicode.h"

namespace tavri::dialogue {
namespace {

namespace fs = std::filesystem;
namespace unicode = support::unicode;

// The empty string is static, so the returned reference stays valid when the text is absent.
const std::string& text_or_empty(const std::optional<std::string>& text) {
    static const std::string EMPTY;
    return text ? *text : EMPTY;
}

// Narrower than is_blank in one way and wider in another: "-" is not empty here, but an absent
// value is.
bool is_empty_entry(const Value& value) {
    return value.is_absent() || (value.is_text() && value.as_text().empty()) ||
           (value.is_list() && value.as_list().empty());
}

Value::List without_empty_entries(const Value::List& items) {
    Value::List kept;
    std::ranges::copy_if(items, std::back_inserter(kept),
                         [](const Value& item) { return !is_empty_entry(item); });
    return kept;
}

// Keeps three cases apart: no limits stay absent, a list loses its empty entries, and a single
// value becomes a list of one. A list such as {""} ends up present but empty, which get_limits
// reports differently from no limits.
std::optional<Value::List> stored_form(const Value& limits) {
    if (limits.is_absent()) {
        return std::nullopt;
    }
    if (limits.is_list()) {
        return without_empty_entries(limits.as_list());
    }
    return Value::List{limits};
}

std::string join_names(const LocutorList& locutors) {
    std::string text;
    for (const Locutor& locutor : locutors) {
        text += (text.empty() ? "" : ", ") + Query::get_locutor_name(locutor);
    }
    return text;
}

// The first character of a text or the first entry of a list, trimmed, is "?".
bool asks_for_help(const Value& answer) {
    // A text needs only to begin with "?", so "?keys" asks for help; a list does so only when its
    // first entry is "?" alone after trimming.
    if (answer.is_text()) {
        const auto first = unicode::decode_first(answer.as_text());
        return answer.as_text().substr(0, first.size) == "?";
    }
    if (answer.is_list() && !answer.as_list().empty() && answer.as_list().front().is_text()) {
        return unicode::trim(answer.as_list().front().as_text()) == "?";
    }
    return false;
}

// Does the extension (a dot and a suffix, the dot matching any one character) occur in the
// answer's extension?
bool extension_occurs(std::string_view extension, std::string_view answer_extension) {
    // Callers pass at least the dot, so substr(1) stays in range. The loop steps by whole
    // characters to avoid splitting a multi-byte one. For ".json" against ".myjson", the "y"
    // stands for the dot and "json" follows it, so it matches.
    const std::string_view suffix = extension.substr(1);
    for (std::size_t at = 0; at < answer_extension.size();) {
        const std::size_t after = at + unicode::decode_first(answer_extension.substr(at)).size;
        if (answer_extension.substr(after).starts_with(suffix)) {
            return true;
        }
        at = after;
    }
    return false;
}

// The error_code overload does not throw for a path that cannot be examined; such a path counts as
// no directory.
bool is_directory(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

std::string_view query_class_name(QueryClass query_class) {
    switch (query_class) {
        case QueryClass::QUERY:
            return "Query";
        case QueryClass::QUERY_CHOICE:
            return "QueryChoice";
        case QueryClass::QUERY_MULTIPLE_CHOICES:
            return "QueryMultipleChoices";
        case QueryClass::QUERY_BOOLEAN:
            return "QueryBoolean";
        case QueryClass::QUERY_OPEN:
            return "QueryOpen";
        case QueryClass::INFORMATION:
            return "Information";
    }
    return "Query";
}

// The name falls back to the question, read here before m_question moves it away. Members are
// initialised in the order the class declares them, so m_name must be declared before m_question.
Query::Query(Token /*token*/, QueryOptions options)
    : m_name(options.name ? *options.name : options.question.value_or("")),
      m_sender(std::move(options.sender)),
      m_recipient(std::move(options.recipient)),
      m_question(std::move(options.question)),
      m_foreword(std::move(options.foreword)),
      m_afterword(std::move(options.afterword)),
      m_help_text(std::move(options.help_text)),
      m_input_tip(std::move(options.input_tip)),
      m_reply_type(options.reply_type),
      m_expect_long_answer(options.expect_long_answer),
      m_limits(stored_form(options.limits)),
      m_default(std::move(options.default_answer)) {
    // Null prerequisites are dropped because check_prerequisites and hash_identifier dereference
    // each entry without a test.
    std::ranges::copy_if(options.prerequisites, std::back_inserter(m_prerequisites),
                         [](const QueryPtr& query) { return query != nullptr; });
}

Query::~Query() = default;

bool Query::is_choice() const {
    const QueryClass query_class = get_class();
    return query_class == QueryClass::QUERY_CHOICE ||
           query_class == QueryClass::QUERY_MULTIPLE_CHOICES ||
           query_class == QueryClass::QUERY_BOOLEAN;
}

const std::string& Query::get_question() const {
    return text_or_empty(m_question);
}

const std::string& Query::get_foreword() const {
    return text_or_empty(m_foreword);
}

const std::string& Query::get_afterword() const {
    return text_or_empty(m_afterword);
}

const std::string& Query::get_help_text() const {
    return text_or_empty(m_help_text);
}

const std::string& Query::get_input_tip() const {
    return text_or_empty(m_input_tip);
}

// The two empty cases are swapped on the way out: no limits give an empty list, while limits given
// as an empty list give nullopt. Most checks treat both as unlimited, but check_file_path tells
// them apart, so keep the distinction when changing this.
std::optional<Value::List> Query::get_limits() const {
    if (!m_limits) {
        return Value::List{};
    }
    if (m_limits->empty()) {
        return std::nullopt;
    }
    return m_limits;
}

std::optional<bool> Query::get_reply_validity() {
    return m_reply ? m_reply->get_validity() : std::nullopt;
}

// An absent value is not among the blanks. That matters for defaults: is_blank(m_default) is false
// both for a real default and for none at all.
const Value::List& Query::get_blanks() {
    static const Value::List BLANKS{Value(""), Value(Value::List{}), Value("-")};
    return BLANKS;
}

bool Query::is_blank(const Value& answer) {
    return std::ranges::find(get_blanks(), answer) != get_blanks().end();
}

std::string Query::get_locutor_name(const Locutor& locutor) {
    return locutor.name();
}

// Nobody is neither allowed nor forbidden: the result is false and nothing is thrown. A member
// matches when it is the same locutor, or when it is a text whose trimmed, lowercased form equals
// the name, so " Music_Cog" matches a puppet named "music_cog". A member given as a puppet matches
// only that puppet, not its name as text.
bool Query::check_locutor(const Locutor& locutor, const std::optional<LocutorList>& allowed,
                          const std::optional<LocutorList>& forbidden) const {
    if (locutor.is_absent()) {
        return false;
    }
    const std::string name = get_locutor_name(locutor);
    const auto contains = [&](const LocutorList& locutors) {
        return std::ranges::any_of(locutors, [&](const Locutor& member) {
            return member == locutor || (member.text() != nullptr &&
                                         unicode::to_lower(unicode::trim(*member.text())) == name);
        });
    };
    if (allowed && !contains(*allowed)) {
        throw InvalidQueryError(
            fmt::format("locutor not allowed for Query ID={}: '{}'. It must be among '{}'",
                        m_identifier, name, join_names(*allowed)));
    }
    if (forbidden && contains(*forbidden)) {
        throw InvalidQueryError(
            fmt::format("locutor forbidden for Query ID={}: '{}'. It must not be among '{}'",
                        m_identifier, name, join_names(*forbidden)));
    }
    return true;
}

bool Query::check_sender(const std::optional<LocutorList>& allowed,
                         const std::optional<LocutorList>& forbidden) const {
    return check_locutor(m_sender, allowed, forbidden);
}

bool Query::check_recipient(const std::optional<LocutorList>& allowed,
                            const std::optional<LocutorList>& forbidden) const {
    const bool checked = check_locutor(m_recipient, allowed, forbidden);
    // Two absent locutors compare equal, so a query with neither sender nor recipient is refused
    // here as well.
    if (m_recipient == m_sender) {
        throw InvalidQueryError("sender cannot ask a question to itself");
    }
    return checked;
}

bool Query::check_question() const {
    // Only a missing question is refused; an empty text passes.
    if (!m_question) {
        throw InvalidQueryError("only string (str) questions are allowed at the moment");
    }
    return true;
}

bool Query::check_limits() const {
    const auto limits = get_limits();
    if (!limits || limits->empty()) {
        return true;
    }
    const Value& first = limits->front();
    // Only the first limit is compared with the kinds of the reply type; the check for one common
    // kind further down extends the result to the rest. A reply type without kinds accepts any
    // limit.
    if (const auto classes = get_classes(m_reply_type)) {
        if (std::ranges::find(*classes, first.kind()) == classes->end()) {
            throw InvalidQueryTypeError("incorrect limits type", first, classes->front());
        }
    }
    // The first limit must be an existing directory or a text of 2 to 5 characters, such as ".txt"
    // (4) or ".json" (5). The length is counted in characters, not bytes.
    if (m_reply_type == ReplyType::FILEPATH) {
        const bool fits =
            first.is_text() &&
            (is_directory(first.as_text()) ||
             (unicode::length(first.as_text()) >= 2 && unicode::length(first.as_text()) <= 5));
        if (!fits) {
            throw InvalidQueryError("limit is neither a directory or an extension");
        }
    }
    if (!std::ranges::all_of(*limits,
                             [&](const Value& limit) { return limit.kind() == first.kind(); })) {
        throw InvalidQueryError("limits are not all of the same type");
    }
    // The text "all" is let through as a default whatever the kind of the limits.
    if (!m_default.is_absent() && m_default != Value("all") && m_default.kind() != first.kind()) {
        throw InvalidQueryError(fmt::format("default and limits are not of the same type: {} vs {}",
                                            m_default.kind().name(), first.kind().name()));
    }
    return true;
}

bool Query::check_prerequisites() const {
    // Comparing with true makes a prerequisite still unanswered (nullopt) count as unsatisfied,
    // like an invalid one. Without prerequisites the result is true.
    return std::ranges::all_of(
        m_prerequisites, [](const QueryPtr& query) { return query->get_reply_validity() == true; });
}

std::vector<std::string> Query::result_parts(std::string question_line,
                                             std::string help_suffix) const {
    std::vector<std::string> parts;
    if (m_help_required && !get_help_text().empty()) {
        parts.push_back(get_help_text() + help_suffix);
    }
    parts.push_back(get_foreword());
    parts.push_back(std::move(question_line));
    parts.push_back(get_afterword());
    // Empty parts are removed so that joining them leaves no blank lines.
    std::erase_if(parts, [](const std::string& part) { return part.empty(); });
    return parts;
}

std::string Query::compose_result() const {
    // The suffix sets the help apart by a blank line: help "H" and question "Q" give "H", an empty
    // line, then "Q".
    return fmt::format("{}", fmt::join(result_parts(get_question(), "\n"), "\n"));
}

const std::string& Query::build_result() {
    m_result = compose_result();
    return m_result;
}

// Each part is trimmed and lowercased before hashing, so case and outer blanks do not change the
// identifier. Reply type, default, help text and input tip are left out, so queries that differ
// only there share one. Prerequisites enter through their current identifiers, which must
// therefore be computed first.
const std::string& Query::hash_identifier() {
    const auto limits = get_limits();
    std::string prerequisites;
    for (const QueryPtr& query : m_prerequisites) {
        prerequisites += query->get_identifier() + ";";
    }
    support::Md5 md5;
    for (const std::string& part :
         {get_locutor_name(m_sender), get_locutor_name(m_recipient), get_foreword(), get_question(),
          get_afterword(), limits ? Value(*limits).debug_form() : std::string("None"),
          prerequisites}) {
        md5.update(unicode::to_lower(unicode::trim(part)));
    }
    m_identifier = md5.hex_digest();
    return m_identifier;
}

// The checks throw before anything is rebuilt, so a failed call leaves the former result and
// identifier in place.
void Query::check_and_pack() {
    static_cast<void>(check_sender());
    static_cast<void>(check_recipient());
    static_cast<void>(check_question());
    static_cast<void>(check_limits());
    build_result();
    hash_identifier();
}

double Query::stamp() {
    m_sent_time = support::clock().now();
    return *m_sent_time;
}

bool Query::send(const Locutor& recipient) {
    // A query may be sent again after an invalid reply, but not after a valid one.
    if (m_is_replied && get_reply_validity() == true) {
        throw QueryRepliedError(
            "this question has already been correctly answered, you don't need to send it twice.");
    }
    // The state is set before delivery, so the recipient already sees the query as sent and
    // unanswered.
    stamp();
    m_is_sent = true;
    m_is_replied = false;
    // A recipient passed here directs this delivery only; m_recipient stays as it is. A target
    // that is a name or nobody gets no delivery, though the query still counts as sent.
    const Locutor& target = recipient.is_absent() ? m_recipient : recipient;
    if (Puppet* puppet = target.puppet()) {
        // shared_from_this needs a query already owned by a shared_ptr; otherwise it throws
        // std::bad_weak_ptr.
        puppet->receive({shared_from_this()});
    }
    return true;
}

// Cleaning comes before the blank test, so "  " and {""} count as blank too. A blank answer
// becomes the default; without one, a number question takes the text "0", which read_number
// converts later. Other blanks and an absent answer pass through for check_reply_base to judge.
// List entries are filtered but not trimmed.
Value Query::sanitize_answer(Value answer) const {
    if (answer.is_text()) {
        answer = Value(unicode::trim(answer.as_text()));
    } else if (answer.is_list()) {
        answer = Value(without_empty_entries(answer.as_list()));
    }
    if (is_blank(answer)) {
        if (!m_default.is_absent()) {
            return m_default;
        }
        if (m_reply_type == ReplyType::NUMBER) {
            return Value("0");
        }
    }
    return answer;
}

void Query::update_help_flag(const Value& answer) {
    const bool help = asks_for_help(answer);
    // The help text is part of the result, so the result is rebuilt only when the flag changes.
    if (help != m_help_required) {
        m_help_required = help;
        build_result();
    }
}

std::shared_ptr<Reply> Query::reply_to(Value answer) {
    // Must run before the next line moves the answer away.
    update_help_flag(answer);
    m_reply = std::make_shared<Reply>(this, sanitize_answer(std::move(answer)));
    m_reply->build_result();
    // Tested once the reply is in place, so the query holds the new reply even when this throws.
    if (!check_prerequisites()) {
        throw InvalidReplyError("This Query requires other queries to be satisfied first.");
    }
    return m_reply;
}

Value::List Query::reply_answers() const {
    if (!m_reply) {
        return {};
    }
    const Value& answer = m_reply->get_answer();
    // A single answer becomes a list of one, so the checks can treat single and multiple answers
    // alike.
    return answer.is_list() ? answer.as_list() : Value::List{answer};
}

std::optional<bool> Query::check_reply() {
    return check_reply_base();
}

// nullopt means no reply yet, false a reply to refuse. The early exits go from general to
// specific, and the later steps rely on them: front() needs the list to be non-empty, and testing
// the first answer's kind stands for all once the kinds are known to agree.
std::optional<bool> Query::check_reply_base() {
    if (m_help_required) {
        return false;
    }
    if (!m_reply) {
        m_is_replied = false;
        return std::nullopt;
    }
    m_is_replied = true;
    if (m_reply->get_answer().is_absent()) {
        return false;
    }
    // Where no reply is expected, any answer that is present will do.
    if (!m_expect_reply) {
        return true;
    }
    const Value::List answers = reply_answers();
    if (answers.empty()) {
        return false;
    }
    const Kind kind = answers.front().kind();
    if (!std::ranges::all_of(answers, [&](const Value& answer) { return answer.kind() == kind; })) {
        return false;
    }
    // Blank answers pass only if the default is itself blank. With no default, is_blank(m_default)
    // is false, so they are refused.
    if (!is_blank(m_default) && std::ranges::all_of(answers, &Query::is_blank)) {
        return false;
    }
    const Value& first = answers.front();
    switch (get_category(m_reply_type)) {
        case ReplyCategory::NUMBER:
            if (!check_number_range(first)) {
                return false;
            }
            break;
        case ReplyCategory::TEXT:
        case ReplyCategory::ENUMERATION: {
            const auto classes = get_classes(m_reply_type);
            const bool accepted = std::ranges::find(*classes, kind) != classes->end();
            // Text and integers are accepted whatever the kinds of the reply type.
            if (!accepted && !first.is_text() && !first.is_integer()) {
                return false;
            }
            break;
        }
        case ReplyCategory::NONE:
            // Stricter than the blank test above: "-" may pass here, but empty text does not, even
            // with a blank default.
            if (std::ranges::all_of(answers, [](const Value& answer) {
                    return answer.is_absent() || (answer.is_text() && answer.as_text().empty());
                })) {
                return false;
            }
            break;
    }
    // A blank default lets a file question be passed over: nothing is named.
    const bool passed_over = is_blank(first) && !m_default.is_absent() && is_blank(m_default);
    if (m_reply_type == ReplyType::FILEPATH && !passed_over && !check_file_path(first)) {
        return false;
    }
    return true;
}

bool Query::check_number_range(const Value& answer) const {
    const auto number = read_number(answer);
    if (!number) {
        return false;
    }
    const auto limits = get_limits();
    if (!limits || limits->empty()) {
        return true;
    }
    if (!std::ranges::all_of(*limits, &Value::is_number)) {
        return false;  // bounds that cannot be compared admit nothing
    }
    // Limits act as an inclusive range, whatever their order or number: {8, 2, 4} admits 2 to 8.
    // The empty case has returned above, as minmax needs at least one element.
    const auto [lowest, highest] =
        std::ranges::minmax(*limits | std::views::transform(&Value::as_number));
    const double value = number->as_number();
    if (value < lowest || value > highest) {
        return false;
    }
    // If all bounds are integers, the answer must be whole: {1, 10} admits 3 and 3.0 but not 3.5,
    // while {1, 10.5} admits 3.5.
    const bool whole_bounds = std::ranges::all_of(*limits, &Value::is_integer);
    return !whole_bounds || number->is_integer() || std::trunc(value) == value;
}

bool Query::check_file_path(const Value& answer) const {
    const auto limits = get_limits();
    if (!limits) {
        return true;  // limits given as an empty list: any name goes
    }
    if (!answer.is_text()) {
        return false;
    }
    std::vector<fs::path> folders;
    std::vector<std::string> extensions;
    for (const Value& limit : *limits) {
        if (!limit.is_text()) {
            continue;
        }
        const std::string& text = limit.as_text();
        // Directories are tested first, so an existing folder with a short name such as "src" is
        // not taken for an extension.
        if (is_directory(text)) {
            folders.emplace_back(text);
        } else if (const std::size_t length = unicode::length(text); length >= 2 && length <= 5) {
            // "txt", ".txt" and "*.txt" all become ".txt", the form extension_occurs expects.
            const std::size_t dot = text.rfind('.');
            extensions.push_back("." + (dot == std::string::npos ? text : text.substr(dot + 1)));
        }
    }
    std::error_code error;
    // The current folder is searched as well, even when the limits name others. If it cannot be
    // read, the path is empty and the name is tried as given.
    folders.push_back(fs::current_path(error));
    const fs::path name(answer.as_text());
    const bool exists = std::ranges::any_of(folders, [&](const fs::path& folder) {
        std::error_code ignored;
        // Joining an absolute name to a folder yields the absolute name, so the folders matter
        // only for relative ones.
        return fs::is_regular_file((folder / name).lexically_normal(), ignored);
    });
    if (!exists) {
        return false;
    }
    const std::string answer_extension = name.extension().string();
    // With several extensions one match is enough; a name without extension fails as soon as there
    // is one to match.
    return extensions.empty() || std::ranges::any_of(extensions, [&](const std::string& extension) {
               return extension_occurs(extension, answer_extension);
           });
}

Value Query::typed_result(const Value& answer) const {
    // A readable number comes back as a number, the text "12" as 12; anything else is returned
    // unchanged.
    if (m_reply_type == ReplyType::NUMBER) {
        if (auto number = read_number(answer)) {
            return *number;
        }
    }
    return answer;
}

std::string Query::debug_form() const {
    const auto limits = get_limits();
    // Cut in code points, so the 30-character start never splits a UTF-8 sequence.
    const std::u32string question = unicode::to_u32(get_question());
    const std::string start = unicode::to_utf8(std::u32string_view(question).substr(0, 30));
    std::string state = "missing";
    // A reply whose validity has not been settled shows as "missing", just like no reply.
    if (m_reply && m_reply->peek_validity()) {
        state = *m_reply->peek_validity() ? "valid" : "invalid";
    }
    return fmt::format(
        "<{}, ID={}, from={}, to={}, name='{}', question='{}{}', reply_type={}{}, answer={}>",
        query_class_name(get_class()), m_identifier, get_locutor_name(m_sender),
        get_locutor_name(m_recipient), m_name, start, question.size() > 30 ? "..." : "",
        reply_type_name(m_reply_type),
        limits && !limits->empty() ? ", limits=" + Value(*limits).debug_form() : "", state);
}

// Turns a class known only at run time, such as a stock definition's, into the matching query
// type. A new QueryClass value needs a case here and in query_class_name, or it falls through to a
// plain Query.
QueryPtr make_query(QueryClass query_class, QueryOptions options) {
    switch (query_class) {
        case QueryClass::QUERY:
            return Query::create<Query>(std::move(options));
        case QueryClass::QUERY_CHOICE:
            return Query::create<QueryChoice>(std::move(options));
        case QueryClass::QUERY_MULTIPLE_CHOICES:
            return Query::create<QueryMultipleChoices>(std::move(options));
        case QueryClass::QUERY_BOOLEAN:
            return Query::create<QueryBoolean>(std::move(options));
        case QueryClass::QUERY_OPEN:
            return Query::create<QueryOpen>(std::move(options));
        case QueryClass::INFORMATION:
            return Query::create<Information>(std::move(options));
    }
    return Query::create<Query>(std::move(options));
}

}  // namespace tavri::dialogue
