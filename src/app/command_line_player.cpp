/*
 * Answers the queries sent to the console user, taking each reply from the batch song file, the
 * preferences file or the keyboard, in that order. Construction loads the preferences, settles the
 * locale from them if the caller gave none, and then creates the communicator. Each query runs
 * through a loop that shows the question, replies and checks the reply until it is valid. Two sets
 * remember, for the current song, which questions a file has answered and which queries were
 * typed; loading another song clears both.
 */
#include "app/command_line_player.h"

#include <fmt/core.h>

#include <utility>

#include "app/answer_keys.h"
#include "dialogue/communicator.h"
#include "dialogue/query.h"
#include "dialogue/query_memory.h"
#include "dialogue/refusal.h"
#include "lang/lang.h"
#include "maker/front_end_profile.h"
#include "support/file_utils.h"
#include "support/output.h"

namespace tavri::app {
namespace fs = std::filesystem;

namespace {

// What an Information is acknowledged with.
constexpr std::string_view ACKNOWLEDGEMENT = "ok";

}  // namespace

// The base class gets the English text at once. The name and the file are kept as well, so that
// worded() can build the message again in another language.
InputEndedError::InputEndedError(std::string_view query_name,
                                 const std::optional<fs::path>& batch_file)
    : std::runtime_error(
          batch_file
              ? fmt::format("input ended while waiting for an answer to '{}' of the batch file {}",
                            query_name, batch_file->string())
              : fmt::format("input ended while waiting for an answer to '{}'", query_name)),
      m_query_name(query_name),
      m_batch_file(batch_file) {}

std::string InputEndedError::worded(std::string_view locale) const {
    const std::string text =
        lang::get_filled_string("messages/input_ended", locale, {{"question", m_query_name}});
    return m_batch_file ? fmt::format("{}: {}", support::display_path(*m_batch_file), text) : text;
}

// The order of the steps matters: the preferences may name the locale, the warnings are worded in
// it, and the yes and no words depend on it.
CommandLinePlayer::CommandLinePlayer(std::optional<std::string> locale,
                                     const fs::path& preferences_file,
                                     std::unique_ptr<support::ConsoleInput> input)
    : m_input(std::move(input)) {
    load_preferences(preferences_file);
    if (locale) {
        set_locale(*locale);
    } else if (const std::optional<support::yaml::Node> preferred = get_locale_from_prefs()) {
        if (preferred->is_text()) {
            set_locale(preferred->as_text());
        } else {
            // A number or a boolean is no locale code: warned about, then the default.
            const std::string given = preferred->text_form();
            (void)lang::check_locale_not_text(given);
            // For "locale: 12" the replacement is the default locale, not the nearest one that
            // set_locale() would look for.
            revert_locale(given, std::string(lang::DEFAULT_LOCALE));
        }
    } else {
        set_locale(std::nullopt);
    }
    // Told once the locale is known, in its language.
    warn_unknown_keys(m_preferences, m_preferences_path, AnswerFileKind::PREFERENCES, m_locale);
    // Has to follow the choice of the locale. It turns booleans into text, so a "locale: yes"
    // would otherwise pass the is_text() test above as if it were a code.
    fix_preferences(m_locale);
    m_communicator = std::make_unique<dialogue::Communicator>(*this, m_locale);
}

// Defined here because the header only declares Communicator, and unique_ptr needs the complete
// type to delete it.
CommandLinePlayer::~CommandLinePlayer() = default;

std::string CommandLinePlayer::get_name() const {
    return std::string(maker::COMMAND_LINE_NAME);
}

dialogue::Communicator& CommandLinePlayer::communicator() {
    return *m_communicator;
}

// The system's guess goes through the same check as a given code, so it too can end in a
// replacement with a warning.
std::string CommandLinePlayer::set_locale(std::optional<std::string_view> locale) {
    const std::string given = locale ? std::string(*locale) : lang::guess_locale();
    if (std::optional<std::string> checked = lang::check_locale(given)) {
        m_locale = std::move(*checked);
        return m_locale;
    }
    revert_locale(given, lang::find_substitute(given));
    return m_locale;
}

// The locale is stored first, since the warning names the one that is now used.
void CommandLinePlayer::revert_locale(std::string_view given, std::string substitute) {
    m_locale = std::move(substitute);
    support::print(lang::bad_locale_line(given, m_locale));
}

std::optional<support::yaml::Node> CommandLinePlayer::get_locale_from_prefs() const {
    const support::yaml::Node* value = m_preferences.find("locale");
    // A bare "locale:" has a null value and is treated like a missing key, so the system's locale
    // applies.
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    return *value;
}

void CommandLinePlayer::load_preferences(const fs::path& path) {
    m_preferences_path = path;
    // Runs between opening and parsing. The line therefore appears even when the YAML turns out to
    // be invalid and read() throws, which tells the user which file is meant.
    const auto announce = [&path] {
        support::print(fmt::format("(Loaded preferences file from {})\n", path.string()));
    };
    m_preferences = AnswerFile::read(path, announce).value_or(AnswerFile());
}

void CommandLinePlayer::fix_preferences(std::string_view locale) {
    m_preferences.replace_booleans(lang::get_string("words/yes_word", locale),
                                   lang::get_string("words/no_word", locale));
}

const std::vector<fs::path>& CommandLinePlayer::fetch_yaml_songs(const fs::path& folder) {
    // The returned reference is to this member, so the next call changes the list a caller still
    // holds.
    m_yaml_songs = list_yaml_files(folder);
    return m_yaml_songs;
}

const support::yaml::Map* CommandLinePlayer::load_yaml_song(const fs::path& path) {
    // A new song: the files may answer every question again.
    m_file_answered.clear();
    // The set holds plain addresses. A query of the next song may be created where an old one lay
    // and must not pass for one already typed.
    m_typed.clear();
    m_yaml_song_path = path;
    // A file that cannot be read leaves this empty, so the answers of the previous song are not
    // used for the new one.
    m_yaml_song = AnswerFile::read(path, [] {});
    if (!m_yaml_song) {
        support::print(lang::warning_line(
            fmt::format("{}: {}", path.string(),
                        lang::get_string("messages/batch_file_unreadable", m_locale)),
            m_locale));
        return nullptr;
    }
    warn_unknown_keys(*m_yaml_song, path, AnswerFileKind::BATCH_SONG, m_locale);
    return &m_yaml_song->entries();
}

std::optional<std::string> CommandLinePlayer::get_answer_from_preferences(
    const dialogue::Query& query) const {
    return m_preferences.answer(query.get_name());
}

std::optional<std::string> CommandLinePlayer::get_answer_from_yaml_song(
    const dialogue::Query& query) const {
    // True before the first song is loaded and after a song that could not be read.
    if (!m_yaml_song) {
        return std::nullopt;
    }
    return m_yaml_song->answer(query.get_name());
}

void CommandLinePlayer::do_execute_queries(
    const std::optional<std::vector<std::shared_ptr<dialogue::Query>>>& queries) {
    // A list of its own, which shares ownership of the queries while they are being answered.
    std::vector<std::shared_ptr<dialogue::Query>> pending;
    if (queries) {
        pending = *queries;
    } else {
        communicator().memory().clean();
        pending = communicator().memory().recall_filtered(
            {.filters = {dialogue::Filter::UNSATISFIED, dialogue::Filter::TO_ME}});
    }
    for (const std::shared_ptr<dialogue::Query>& query : pending) {
        execute_query(*query);
    }
}

bool CommandLinePlayer::can_answer_again(const dialogue::Query& query) const {
    // Only valid typed replies enter the set, so information texts and answers from files give
    // false.
    return m_typed.contains(&query);
}

void CommandLinePlayer::execute_query(dialogue::Query& query) {
    // The welcome text shows once a run, however many songs a batch makes.
    if (query.get_name() == maker::profile_of(*this).instructions_query &&
        !query.get_expect_reply() && std::exchange(m_welcomed, true)) {
        (void)query.reply_to(std::string(ACKNOWLEDGEMENT));
        return;
    }
    // Lives as long as the question. Each file is offered at most once, so a refused file answer
    // cannot come back on every pass and keep the loop running.
    SourcesTried tried;
    // Why the last answer was refused; the question is then asked again without a long menu.
    std::optional<std::string> refusal;
    // Whether that reason was already told, with the file that gave the answer.
    bool told = false;
    bool valid = false;
    while (!valid) {
        // Read again on every pass: asking for help adds the help text to the question.
        const std::string question =
            refusal ? dialogue::question_again(query) : communicator().query_to_stdout(query);
        bool typed = false;
        if (!query.get_expect_reply()) {
            support::print(fmt::format("\n{}\n", question));
            (void)query.reply_to(std::string(ACKNOWLEDGEMENT));
        } else if (std::optional<FileAnswer> answer = answer_from_files(query, tried)) {
            // Printed before the reply, because the next line moves the text away.
            support::print(fmt::format("\n{}: {}\n", question, answer->text));
            (void)query.reply_to(std::move(answer->text));
            refusal = dialogue::refusal_reason(query, m_locale);
            // tell_file_refusal() prints the reason at once, so the keyboard branch must not print
            // it a second time. With "song_bpm: 5" in the preferences, the user sees one warning
            // and then the prompt.
            told = refusal.has_value();
            if (refusal) {
                tell_file_refusal(answer->file, query, *refusal);
            }
            // Only an accepted answer closes the files for this question. A refused one still lets
            // the next file try.
            if (query.get_reply_validity() == true) {
                m_file_answered.insert(query.get_name());
            }
        } else {
            // A refused typed answer is explained here, on the next pass, just ahead of the new
            // prompt.
            if (refusal && !told) {
                support::print(fmt::format("\n{}\n", *refusal));
            }
            // The reason already told belonged to the file's answer. From here on a refusal
            // concerns typed text and has to be printed.
            told = false;
            (void)query.reply_to(answer_from_keyboard(query, question));
            refusal = dialogue::refusal_reason(query, m_locale);
            typed = true;
        }
        // A reply whose validity is not known counts as invalid, and the question is asked again.
        valid = query.get_reply_validity().value_or(false);
        if (valid && typed) {
            m_typed.insert(&query);
        }
    }
}

void CommandLinePlayer::tell_file_refusal(const fs::path& file, const dialogue::Query& query,
                                          const std::string& reason) const {
    support::print(lang::warning_line(
        lang::get_filled_string(
            "refusals/in_file", m_locale,
            {{"file", file.string()}, {"key", std::string(query.get_name())}, {"reason", reason}}),
        m_locale));
}

// Offers the next file answer not yet tried. A present but empty text is an answer too and ends
// the search, which is how a key without value leads to the default.
std::optional<CommandLinePlayer::FileAnswer> CommandLinePlayer::answer_from_files(
    const dialogue::Query& query, SourcesTried& tried) {
    // Closes both files, not just the one that answered: after the song file has given the notes,
    // the notes in the preferences are not used for the second asking.
    if (m_file_answered.contains(query.get_name())) {
        return std::nullopt;
    }
    if (!tried.yaml_song && m_yaml_song && !m_yaml_song->empty()) {
        // Marked before the lookup, so a file without the key is not searched again on the next
        // pass.
        tried.yaml_song = true;
        if (std::optional<std::string> answer = get_answer_from_yaml_song(query)) {
            return FileAnswer{std::move(*answer), m_yaml_song_path};
        }
    }
    if (!tried.preferences) {
        tried.preferences = true;
        if (std::optional<std::string> answer = get_answer_from_preferences(query)) {
            return FileAnswer{std::move(*answer), m_preferences_path};
        }
    }
    return std::nullopt;
}

// Throws at the end of input instead of returning an empty line. An empty line is a real answer,
// and a question that refuses it would be asked without end.
std::string CommandLinePlayer::answer_from_keyboard(const dialogue::Query& query,
                                                    std::string_view question) {
    std::optional<std::string> line = m_input->read_line(fmt::format("{}: ", question));
    if (!line) {
        // The song file is named whenever one is loaded, even if it had no answer for this
        // question.
        throw InputEndedError(query.get_name(),
                              m_yaml_song ? std::optional(m_yaml_song_path) : std::nullopt);
    }
    return std::move(*line);
}

}  // namespace tavri::app
