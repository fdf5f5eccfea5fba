#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/output.h"

// Localised texts. Every text shown to a user lives in a language file langs/<locale>.yaml,
// a tree of groups whose leaves are texts, looked up by a key of names joined by "/"
// ("stock_queries/notes/question"). Files are read lazily, once per process, and then kept.
// Process-wide state, unlocked: a run that shares it among threads loads every locale its
// threads use before they start (load), and they then only read it.
namespace tavri::lang {

inline constexpr std::string_view DEFAULT_LOCALE = "en_US";

// The language files cannot be used at all (the default locale's file is missing). Texts are
// needed everywhere, so this stops the program; the message names the missing file.
class LangError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The supported locales, the default first: "en_US", "fr_FR", "vi_VN", "zh_HANS".
[[nodiscard]] const std::vector<std::string>& locales();

// Text at `key` for `locale` (absent, unsupported or unnormalised locales go to their
// substitute). Empty when a part of the key is missing (with a warning, at most 10 per process)
// or when the key names a group. `replacements` fill the positional placeholders "{0}", "{1}"...
// and "{}" (in order); named placeholders such as "{songs_in}" are left for the caller.
// Throws LangError only when the default language file is missing, and support::yaml::YamlError
// when a language file is not valid YAML.
[[nodiscard]] std::string get_string(std::string_view key,
                                     std::optional<std::string_view> locale = std::nullopt,
                                     const std::vector<std::string>& replacements = {});

// A named placeholder of a text ("song" for "{song}") and the value it takes.
using NamedValues = std::vector<std::pair<std::string_view, std::string>>;
// Text at `key` (as get_string) with every "{name}" of `values` replaced by its value; other
// braces stay as they are.
[[nodiscard]] std::string get_filled_string(std::string_view key,
                                            std::optional<std::string_view> locale,
                                            const NamedValues& values);

// One message line for the console, line feed included: `text` after the program's name and
// "error" or "warning", in the language of `locale` ("tavrimusic: error: nosuch.txt: ...").
[[nodiscard]] std::string error_line(std::string_view text,
                                     std::optional<std::string_view> locale = std::nullopt);
[[nodiscard]] std::string warning_line(std::string_view text,
                                       std::optional<std::string_view> locale = std::nullopt);

// The warning line for a locale code that is none: "'x' is not a language code: en_US is used",
// in the language of `chosen`.
[[nodiscard]] std::string bad_locale_line(std::string_view given, std::string_view chosen);

// `locale` when given; else the system's (guess_locale), told to `messages` as a warning.
[[nodiscard]] std::string given_or_guessed_locale(std::optional<std::string> locale,
                                                  const support::MessageSink& messages);

// Same lookup, but absent when the key names a group (the empty text when a part is missing).
[[nodiscard]] std::optional<std::string> find_string(
    std::string_view key, std::optional<std::string_view> locale = std::nullopt,
    const std::vector<std::string>& replacements = {});

// A supported locale for a code given by a user, a preferences file or the system ("fr-fr",
// "fr_FR.UTF-8", "EN"...). Absent when the code is shorter than 2 characters. An unsupported
// code gives its substitute, with a warning while the substitute's file is not loaded.
[[nodiscard]] std::optional<std::string> check_locale(std::string_view locale);

// For a locale value that is not text (a YAML number, boolean...): prints the "too short"
// warning with the value's text form and gives absent.
[[nodiscard]] std::optional<std::string> check_locale_not_text(std::string_view text_form);

// The system's locale from LC_ALL, LC_CTYPE, LANG or LANGUAGE, without encoding, possibly
// unsupported ("de_DE"); "en_US" when there is none or it is "C"/"POSIX". Never empty.
[[nodiscard]] std::string guess_locale();

// The supported locale nearest to `locale`, by its language radix (the part before "_").
// A radix not met before is remembered. Falls back to "en_US".
[[nodiscard]] std::string find_substitute(std::string_view locale);

// Reads the language file of `locale` (the default locale's file, with a warning, when it has
// none) and keeps its tree under `locale`. Returns `locale`. Throws like get_string.
std::string load(std::string_view locale);

// The folder of the language files: support::app_root()/"langs" unless overridden.
[[nodiscard]] std::filesystem::path lang_root();

// For tests: reads language files from `folder` from now on and forgets everything loaded,
// learned substitutes and the warning count.
void set_lang_root(const std::filesystem::path& folder);
// For tests: back to the real folder and the state of a fresh process.
void reset_for_tests();

}  // namespace tavri::lang
