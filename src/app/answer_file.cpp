/*
 * Reads answers from YAML files and looks them up by query name. Text is read from disk and
 * stripped of invalid bytes, then parsed into a document whose top-level map becomes the entries
 * that every lookup searches. Booleans can be turned into words in place, which changes the
 * answers given afterwards. File problems come back as an empty result or a shorter list.
 */
#include "app/answer_file.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "support/unicode.h"

namespace tavri::app {
namespace fs = std::filesystem;
namespace yaml = support::yaml;
namespace unicode = support::unicode;

AnswerFile::AnswerFile(yaml::Node document) {
    // Any other document, such as a list or a single value, leaves the entries empty, so every
    // lookup finds nothing.
    if (document.is_map()) {
        m_entries = std::get<yaml::Map>(std::move(document.value));
    }
}

std::optional<std::string> AnswerFile::read_text(const fs::path& path) {
    std::error_code error;
    // The error code overload reports a failed check as false instead of throwing, so a missing
    // path and a folder both end here.
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        return std::nullopt;
    }
    return unicode::drop_invalid(bytes);
}

AnswerFile AnswerFile::parse(std::string_view text, const fs::path& path) {
    return AnswerFile(yaml::load_text(text, path.string()));
}

const yaml::Node* AnswerFile::find(std::string_view key) const {
    // Linear search in stored order. The returned pointer refers into the entries and is valid
    // only while they stay unchanged.
    for (const auto& [name, value] : m_entries) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

std::optional<std::string> AnswerFile::answer(std::string_view query_name) const {
    const yaml::Node* value = find(query_name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(unicode::trim(value->text_form()));
}

void AnswerFile::replace_booleans(std::string_view yes_word, std::string_view no_word) {
    for (auto& entry : m_entries) {
        yaml::Node& value = entry.second;
        // Only top-level values are examined, so booleans nested in lists or maps stay as they
        // are. With "yes" and "no", a true value is answered as "yes" from then on.
        if (value.is_bool()) {
            value.value = std::string(value.as_bool() ? yes_word : no_word);
        }
    }
}

std::vector<fs::path> list_yaml_files(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    // A folder that cannot be opened gives an empty list, and an error midway keeps the files
    // found so far. The order is whatever the file system delivers.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        // A separate error code means that one entry whose type cannot be read is skipped without
        // ending the loop.
        std::error_code kind_error;
        if (!entries->is_regular_file(kind_error)) {
            continue;
        }
        const std::string extension = entries->path().extension().string();
        // Case is ignored, so "A.YAML" is listed, but "a.yml" is not.
        if (unicode::trim(unicode::to_lower(extension)) == ".yaml") {
            files.push_back((folder / entries->path().filename()).lexically_normal());
        }
    }
    return files;
}

}  // namespace tavri::app
