#include "lang/lang.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "support/app_root.h"
#include "support/output.h"
#include "support/unicode.h"
#include "support/yaml.h"

namespace tavri::lang {
namespace {

namespace fs = std::filesystem;
using support::yaml::Node;

// Missing keys are usually missing in bulk (a whole group absent from a file); a handful of
// warnings is enough to notice, more would bury the dialogue.
constexpr int MAX_KEY_WARNINGS = 10;

const std::map<std::string, std::string, std::less<>>& initial_substitutes() {
    static const std::map<std::string, std::string, std::less<>> table = {
        {"fr", "fr_FR"}, {"en", "en_US"}, {"vn", "vi_VN"}, {"zh", "zh_HANS"}, {"zh_CN", "zh_HANS"},
    };
    return table;
}

struct State {
    std::map<std::string, std::string, std::less<>> substitutes = initial_substitutes();
    // Loaded text trees by locale; a locale is loaded when it is here.
    std::map<std::string, Node, std::less<>> trees;
    int warn_count = 0;
    std::optional<fs::path> root_override;
};

State& state() {
    static State instance;
    return instance;
}

// In English: these warnings are about the language files themselves.
void warn(std::string_view message) {
    support::print(fmt::format("tavrimusic: warning: {}\n", message));
}

bool is_supported(std::string_view locale) {
    const auto& all = locales();
    return std::find(all.begin(), all.end(), locale) != all.end();
}

bool is_loaded(std::string_view locale) {
    return state().trees.contains(locale);
}

// Fills "{0}", "{1}"... and "{}" (taken in order). Doubled braces and named placeholders are
// left as they are for the caller, who fills the named ones; an index without a value is
// left as written.
std::string fill_positional(std::string_view text, const std::vector<std::string>& replacements) {
    std::string result;
    std::size_t next_auto = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, 2) == "{{" || text.substr(i, 2) == "}}") {
            result += text.substr(i, 2);
            i += 2;
            continue;
        }
        const std::size_t close = text[i] == '{' ? text.find('}', i + 1) : std::string_view::npos;
        if (close == std::string_view::npos) {
            result += text[i++];
            continue;
        }
        const std::string_view inside = text.substr(i + 1, close - i - 1);
        const bool numeric =
            std::all_of(inside.begin(), inside.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!numeric || inside.size() > 6) {
            result += text[i++];
            continue;
        }
        const std::size_t index = inside.empty() ? next_auto++ : std::stoul(std::string(inside));
        if (index < replacements.size()) {
            result += replacements[index];
        } else {
            result += text.substr(i, close - i + 1);
        }
        i = close + 1;
    }
    return result;
}

// The locale whose tree answers a lookup: supported locales stand for themselves, anything
// else goes to its substitute.
std::string lookup_locale(std::string_view key, std::optional<std::string_view> locale) {
    if (locale && is_supported(*locale)) {
        return std::string(*locale);
    }
    std::string substitute = locale ? find_substitute(*locale) : std::string(DEFAULT_LOCALE);
    if (!is_loaded(substitute)) {
        warn(fmt::format("missing locale '{}' for key '{}'. Replacing with {}", locale.value_or(""),
                         key, substitute));
    }
    return substitute;
}

struct Lookup {
    bool found_group = false;  // the key ends on a group
    std::string text;
};

Lookup look_up(std::string_view key, std::optional<std::string_view> locale,
               const std::vector<std::string>& replacements) {
    const std::string code = lookup_locale(key, locale);
    if (!is_loaded(code)) {
        load(code);
    }
    const Node* node = &state().trees.at(code);
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = key.find('/', start);
        const std::string_view part =
            key.substr(start, slash == std::string_view::npos ? key.npos : slash - start);
        node = node->find(part);
        if (node == nullptr) {
            if (state().warn_count < MAX_KEY_WARNINGS) {
                warn(fmt::format("could not find lang key '{}' for locale '{}'", part, code));
                ++state().warn_count;
            }
            return {};
        }
        if (node->is_null()) {
            return {};
        }
        if (!node->is_map()) {
            // A leaf ends the walk even when the key goes on ("open_file/extra").
            const std::string text = node->text_form();
            return {false, replacements.empty() ? text : fill_positional(text, replacements)};
        }
        if (slash == std::string_view::npos) {
            return {true, {}};
        }
        start = slash + 1;
    }
}

}  // namespace

const std::vector<std::string>& locales() {
    static const std::vector<std::string> all = {std::string(DEFAULT_LOCALE), "fr_FR", "vi_VN",
                                                 "zh_HANS"};
    return all;
}

std::string get_string(std::string_view key, std::optional<std::string_view> locale,
                       const std::vector<std::string>& replacements) {
    return look_up(key, locale, replacements).text;
}

std::string get_filled_string(std::string_view key, std::optional<std::string_view> locale,
                              const NamedValues& values) {
    std::string text = get_string(key, locale);
    for (const auto& [name, value] : values) {
        const std::string placeholder = fmt::format("{{{}}}", name);
        // Values are not searched again: a value holding "{song}" stays as it is.
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size())) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

std::optional<std::string> find_string(std::string_view key, std::optional<std::string_view> locale,
                                       const std::vector<std::string>& replacements) {
    Lookup found = look_up(key, locale, replacements);
    if (found.found_group) {
        return std::nullopt;
    }
    return std::move(found.text);
}

std::optional<std::string> check_locale_not_text(std::string_view text_form) {
    warn(fmt::format("locale code '{}' too short", text_form));
    return std::nullopt;
}

std::string error_line(std::string_view text, std::optional<std::string_view> locale) {
    return get_filled_string("messages/error", locale, {{"text", std::string(text)}}) + "\n";
}

std::string warning_line(std::string_view text, std::optional<std::string_view> locale) {
    return get_filled_string("messages/warning", locale, {{"text", std::string(text)}}) + "\n";
}

std::string bad_locale_line(std::string_view given, std::string_view chosen) {
    return warning_line(
        get_filled_string("messages/bad_locale", chosen,
                          {{"given", std::string(given)}, {"locale", std::string(chosen)}}),
        chosen);
}

std::string given_or_guessed_locale(std::optional<std::string> locale,
                                    const support::MessageSink& messages) {
    if (locale) {
        return std::move(*locale);
    }
    std::string guessed = guess_locale();
    messages(warning_line(get_filled_string("messages/no_locale", guessed, {{"locale", guessed}}),
                          guessed));
    return guessed;
}

std::optional<std::string> check_locale(std::string_view locale) {
    const std::string_view without_encoding = locale.substr(0, locale.find('.'));
    if (support::unicode::length(without_encoding) < 2) {
        return std::nullopt;
    }
    // Language, then any run of "_", "|" and "-", then territory or script: "fr-fr", "zh_Hans".
    const std::string_view trimmed = support::unicode::trim(without_encoding);
    const std::size_t language_end = std::min(trimmed.find_first_of("_-"), trimmed.size());
    const std::size_t territory_start =
        std::min(trimmed.find_first_not_of("_|-", language_end), trimmed.size());
    const std::size_t territory_end =
        std::min(trimmed.find_first_of("_-", territory_start), trimmed.size());
    const std::string_view territory =
        trimmed.substr(territory_start, territory_end - territory_start);
    std::string code = support::unicode::to_lower(trimmed.substr(0, language_end));
    if (!territory.empty()) {
        code += '_';
        code += support::unicode::to_upper(territory);
    }
    if (is_supported(code)) {
        return code;
    }
    std::string substitute = find_substitute(code);
    // Another country's form of a known language (fr_CA, zh_CN) is that language: only an
    // unknown language, replaced by the default one, is worth a word.
    const std::string_view language = std::string_view(code).substr(0, code.find('_'));
    const bool same_language =
        substitute.starts_with(language) || initial_substitutes().contains(language);
    if (!same_language && !is_loaded(substitute)) {
        warn(fmt::format("locale '{}' not found. Will replace with '{}'", code, substitute));
    }
    return substitute;
}

std::string find_substitute(std::string_view locale) {
    const std::string_view radix = locale.substr(0, locale.find('_'));
    auto& substitutes = state().substitutes;
    if (const auto known = substitutes.find(radix); known != substitutes.end()) {
        return known->second;
    }
    // The radix is compared as plain text: it comes from outside and is no pattern.
    for (const std::string& supported : locales()) {
        if (supported.starts_with(radix)) {
            substitutes.emplace(std::string(radix), supported);
            return supported;
        }
    }
    return std::string(DEFAULT_LOCALE);
}

std::string guess_locale() {
    std::string found;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            found = value;
            if (std::string_view(name) == "LANGUAGE") {
                found = found.substr(0, found.find(':'));
            }
            break;
        }
    }
    // "de_DE.UTF-8@euro" names the locale de_DE; encoding and modifier do not matter here.
    found = found.substr(0, found.find_first_of(".@"));
    if (found == "C" || found == "POSIX" || support::unicode::length(found) < 2) {
        return std::string(DEFAULT_LOCALE);
    }
    return found;
}

std::string load(std::string_view locale) {
    const fs::path root = lang_root();
    fs::path file = root / fmt::format("{}.yaml", locale);
    std::error_code error;
    // Only supported locales have files: any other code must not become a path.
    if (!is_supported(locale) || !fs::is_regular_file(file, error)) {
        warn(fmt::format("missing .yaml file for locale '{}'. Replacing with {}", locale,
                         DEFAULT_LOCALE));
        file = root / fmt::format("{}.yaml", DEFAULT_LOCALE);
        if (!fs::is_regular_file(file, error)) {
            throw LangError(fmt::format("the language file {} is missing", file.string()));
        }
    }
    state().trees.insert_or_assign(std::string(locale), support::yaml::load_file(file));
    return std::string(locale);
}

fs::path lang_root() {
    if (state().root_override) {
        return *state().root_override;
    }
    return support::app_root() / "langs";
}

void set_lang_root(const fs::path& folder) {
    state() = State{};
    state().root_override = folder;
}

void reset_for_tests() {
    state() = State{};
}

}  // namespace tavri::lang
