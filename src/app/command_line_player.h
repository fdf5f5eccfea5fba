#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/answer_file.h"
#include "dialogue/puppet.h"
#include "support/console_input.h"
#include "support/yaml.h"

namespace tavri::dialogue {
class Communicator;
class Query;
}  // namespace tavri::dialogue

namespace tavri::app {

// The console input ended while a question waited for its answer: the current song cannot
// go on. what() says so in English; worded() in the user's language, naming the batch song
// file whose answers ran out, if any.
class InputEndedError : public std::runtime_error {
public:
    explicit InputEndedError(std::string_view query_name,
                             const std::optional<std::filesystem::path>& batch_file = std::nullopt);

    [[nodiscard]] std::string worded(std::string_view locale) const;

private:
    std::string m_query_name;
    std::optional<std::filesystem::path> m_batch_file;
};

// The console front end. It answers each question it is sent from the first source that has
// an answer: the current batch song file, the preferences file, the keyboard; and asks again
// until the answer is valid.
class CommandLinePlayer : public dialogue::Puppet {
public:
    // Reads the preferences file (none when it is missing or unreadable) and settles the
    // locale: `locale`, else the preferences' "locale", else the system's. Throws
    // support::yaml::YamlError when the preferences file is not valid YAML. Keyboard answers
    // are read from `input`.
    CommandLinePlayer(std::optional<std::string> locale,
                      const std::filesystem::path& preferences_file,
                      std::unique_ptr<support::ConsoleInput> input = support::make_console_input());
    ~CommandLinePlayer() override;
    CommandLinePlayer(const CommandLinePlayer&) = delete;
    CommandLinePlayer& operator=(const CommandLinePlayer&) = delete;

    [[nodiscard]] std::string get_name() const override;
    [[nodiscard]] std::string get_locale() const override { return m_locale; }
    [[nodiscard]] dialogue::Communicator& communicator() override;

    // Normalises and keeps the locale (the system's when absent); an unusable code is replaced
    // by the nearest supported locale, with a warning. Returns the locale kept.
    std::string set_locale(std::optional<std::string_view> locale);
    // The preferences' "locale" value; absent when there is none or it has no value.
    [[nodiscard]] std::optional<support::yaml::Node> get_locale_from_prefs() const;

    void load_preferences(const std::filesystem::path& path);
    // Turns the preferences' booleans into the locale's yes and no words.
    void fix_preferences(std::string_view locale);

    // Lists the batch song files of `folder` (".yaml" in any case), in folder order, and
    // keeps the list.
    const std::vector<std::filesystem::path>& fetch_yaml_songs(const std::filesystem::path& folder);
    [[nodiscard]] const std::vector<std::filesystem::path>& get_yaml_songs() const {
        return m_yaml_songs;
    }
    // Makes the file the current batch song. When it cannot be read, the song gets no batch
    // answers, a warning names the file, and null is returned. Throws support::yaml::YamlError
    // when it is not valid YAML. The map lives until the next load.
    const support::yaml::Map* load_yaml_song(const std::filesystem::path& path);

    // The answer a source holds for the query: its trimmed text, empty for a key without value,
    // absent when the source has no such key.
    [[nodiscard]] std::optional<std::string> get_answer_from_preferences(
        const dialogue::Query& query) const;
    [[nodiscard]] std::optional<std::string> get_answer_from_yaml_song(
        const dialogue::Query& query) const;

    // True when the query's answer was typed at the keyboard, where it could be given again
    // differently; false for an answer read from a file, which holds one answer.
    [[nodiscard]] bool can_answer_again(const dialogue::Query& query) const override;

protected:
    // Throws InputEndedError when the keyboard input ends before a valid answer.
    void do_execute_queries(
        const std::optional<std::vector<std::shared_ptr<dialogue::Query>>>& queries) override;

private:
    // Which file sources were offered for the question being answered.
    struct SourcesTried {
        bool yaml_song = false;
        bool preferences = false;
    };
    // An answer read from a file, and the file.
    struct FileAnswer {
        std::string text;
        std::filesystem::path file;
    };

    void revert_locale(std::string_view given, std::string substitute);
    void execute_query(dialogue::Query& query);
    [[nodiscard]] std::optional<FileAnswer> answer_from_files(const dialogue::Query& query,
                                                              SourcesTried& tried);
    // Names the file and the question whose answer was refused, and says why.
    void tell_file_refusal(const std::filesystem::path& file, const dialogue::Query& query,
                           const std::string& reason) const;
    [[nodiscard]] std::string answer_from_keyboard(const dialogue::Query& query,
                                                   std::string_view question);

    // The welcome text was shown: a batch greets once.
    bool m_welcomed = false;
    std::unique_ptr<support::ConsoleInput> m_input;
    std::filesystem::path m_preferences_path;
    AnswerFile m_preferences;
    std::string m_locale;
    std::unique_ptr<dialogue::Communicator> m_communicator;
    std::optional<AnswerFile> m_yaml_song;
    std::filesystem::path m_yaml_song_path;
    std::vector<std::filesystem::path> m_yaml_songs;
    // A file answers a question once per song: a question asked again (the notes question
    // until an empty line, the octave question after a "no" to the sheets) is asked at the
    // keyboard. The names of the questions files answered in this song:
    std::set<std::string, std::less<>> m_file_answered;
    // The queries of this song answered at the keyboard; compared, never dereferenced.
    std::set<const dialogue::Query*> m_typed;
};

}  // namespace tavri::app
