/*
 * Checks the keys of an answer file against the names of the stock queries that take an answer,
 * and suggests a name for each key that matches none. The queries are loaded once, at first use,
 * and kept for the rest of the run with their names and English questions split into words. The
 * warning loop compares keys exactly and turns to the looser search by word and edit distance just
 * for the suggestion.
 */
#include "app/answer_keys.h"

#include <fmt/core.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "dialogue/query_stock.h"
#include "lang/lang.h"
#include "support/file_utils.h"
#include "support/output.h"
#include "support/regex.h"
#include "support/unicode.h"

namespace tavri::app {
namespace {

namespace unicode = support::unicode;

constexpr std::string_view LOCALE_KEY = "locale";

// The word lists are in lower case, so a key must be lowered before it is compared with them.
struct Question {
    std::string name;
    std::vector<std::string> name_words;
    std::vector<std::string> question_words;
};

// Splits at runs of non-word characters. The underscore counts as a word character in a regex and
// is therefore named as well: "song_bpm" gives "song" and "bpm".
[[nodiscard]] std::vector<std::string> words_of(std::string_view text) {
    static const support::Regex NOT_WORD(R"([\W_]+)");
    std::vector<std::string> words;
    for (const std::string& word : NOT_WORD.split(unicode::to_lower(text))) {
        // A separator at either end of the text, such as a closing question mark, leaves an empty
        // piece.
        if (!word.empty()) {
            words.push_back(word);
        }
    }
    return words;
}

// The stock queries that take an answer; the English texts give the words a user may use.
[[nodiscard]] const std::vector<Question>& questions() {
    static const std::vector<Question> QUESTIONS = [] {
        std::vector<Question> found;
        for (const dialogue::StockQuery& stock : dialogue::QueryStock::load(lang::DEFAULT_LOCALE)) {
            // Information texts expect no reply, and queries with a handler are left out too, so a
            // key naming one of these is warned about.
            if (stock.query_class == dialogue::QueryClass::INFORMATION || stock.handler) {
                continue;
            }
            found.push_back(
                {stock.name, words_of(stock.name), words_of(stock.fields.question.value_or(""))});
        }
        return found;
    }();
    return QUESTIONS;
}

// `words` selects which of the two word lists is searched. The first question that holds the word
// wins, so the stock order decides between several.
[[nodiscard]] std::optional<std::string> question_with_word(
    std::string_view word, std::vector<std::string> Question::*words) {
    for (const Question& question : questions()) {
        if (std::ranges::find((question.*words), word) != (question.*words).end()) {
            return question.name;
        }
    }
    return std::nullopt;
}

}  // namespace

const std::vector<std::string>& question_names() {
    static const std::vector<std::string> NAMES = [] {
        std::vector<std::string> names;
        for (const Question& question : questions()) {
            names.push_back(question.name);
        }
        return names;
    }();
    return NAMES;
}

std::string nearest_question_name(std::string_view key) {
    // The whole key is compared as one word. "artist" can match a word of a name, but "sng_title"
    // contains an underscore, matches no single word and goes on to the edit distance.
    const std::string word = unicode::to_lower(unicode::trim(key));
    if (auto named = question_with_word(word, &Question::name_words)) {
        return std::move(*named);
    }
    if (auto asked = question_with_word(word, &Question::question_words)) {
        return std::move(*asked);
    }
    const auto distance = [&word](const std::string& name) {
        return support::edit_distance(word, name);
    };
    // min_element returns the first of equal minima, which lets earlier questions win ties. The
    // dereference needs at least one question name.
    return *std::ranges::min_element(question_names(), {}, distance);
}

void warn_unknown_keys(const AnswerFile& file, const std::filesystem::path& path,
                       AnswerFileKind kind, std::string_view locale) {
    const std::vector<std::string>& names = question_names();
    for (const auto& entry : file.entries()) {
        const std::string& key = entry.first;
        // The comparison is exact, so "Title" is reported even though the search below finds
        // "song_title" for it.
        if (std::ranges::find(names, key) != names.end() ||
            (kind == AnswerFileKind::PREFERENCES && key == LOCALE_KEY)) {
            continue;
        }
        // The key comes from the user's file, so its control characters are escaped before it
        // reaches the terminal.
        const std::string text = lang::get_filled_string(
            "messages/unknown_question", locale,
            {{"key", unicode::escape_controls(key)}, {"nearest", nearest_question_name(key)}});
        support::print(lang::warning_line(fmt::format("{}: {}", path.string(), text), locale));
    }
}

}  // namespace tavri::app
