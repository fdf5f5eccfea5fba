#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/yaml.h"

namespace tavri::app {

// Answers given in advance, by query name: the preferences file, or one batch song file.
// Both are YAML maps from query name to the answer, written as it would be typed.
class AnswerFile {
public:
    AnswerFile() = default;  // no answers
    // A document that is not a map holds no answers.
    explicit AnswerFile(support::yaml::Node document);

    // Reads `path` as UTF-8 text, dropping undecodable bytes. Absent when the file is missing
    // or cannot be read. `on_open` runs once the file is open, before it is parsed. Throws
    // support::yaml::YamlError when the text is not valid YAML.
    template <class OnOpen>
    [[nodiscard]] static std::optional<AnswerFile> read(const std::filesystem::path& path,
                                                        OnOpen on_open) {
        std::optional<std::string> text = read_text(path);
        if (!text) {
            return std::nullopt;
        }
        on_open();
        return parse(*text, path);
    }

    // The answer for a query: the value's text form, trimmed; the empty text for a key with
    // no value (the query's default then applies); absent when the key is not there.
    [[nodiscard]] std::optional<std::string> answer(std::string_view query_name) const;

    // The value at `key`, or null when absent. Valid as long as this object is unchanged.
    [[nodiscard]] const support::yaml::Node* find(std::string_view key) const;
    [[nodiscard]] const support::yaml::Map& entries() const { return m_entries; }
    [[nodiscard]] bool empty() const { return m_entries.empty(); }

    // Turns every boolean value into the given word, so that yes/no questions accept it.
    void replace_booleans(std::string_view yes_word, std::string_view no_word);

private:
    [[nodiscard]] static std::optional<std::string> read_text(const std::filesystem::path& path);
    [[nodiscard]] static AnswerFile parse(std::string_view text, const std::filesystem::path& path);

    support::yaml::Map m_entries;
};

// The batch song files of `folder`: its regular files (sub-folders are not entered) whose
// extension, in lower case and trimmed, is ".yaml", in the order the folder lists them.
// Empty when the folder is missing or unreadable.
[[nodiscard]] std::vector<std::filesystem::path> list_yaml_files(
    const std::filesystem::path& folder);

}  // namespace tavri::app
