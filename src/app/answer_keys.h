#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/answer_file.h"

// The keys an answer file may use, and the warning for those it should not: a misspelt key
// would otherwise be ignored without a word.
namespace tavri::app {

// Which answer file is checked: only the preferences may also set the dialogue's "locale".
enum class AnswerFileKind { PREFERENCES, BATCH_SONG };

// The names of the questions an answer file may answer, in the order they are asked.
[[nodiscard]] const std::vector<std::string>& question_names();

// The question name `key` most likely means: one the key is a word of (of the name, then of
// its English question), else the nearest by edit distance; earlier questions win ties.
[[nodiscard]] std::string nearest_question_name(std::string_view key);

// Prints one warning for every key of `file` that names no question, with the nearest name, in
// the language of `locale`.
void warn_unknown_keys(const AnswerFile& file, const std::filesystem::path& path,
                       AnswerFileKind kind, std::string_view locale);

}  // namespace tavri::app
