/*
 * Gathers the texts the web page shows, for every locale at once, into one JSON object. page_texts
 * goes through lang::locales() and has locale_texts build the part of each: the page's own
 * strings, then the lists of choices. A choice pairs a `value`, the same in all locales, with a
 * translated `label`. The JSON type is the ordered one, so members keep the order in which they
 * are added here.
 */
#include "serve/page_texts.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "lang/lang.h"
#include "model/modes.h"
#include "support/unicode.h"

namespace tavri::serve {
namespace {

using Json = nlohmann::ordered_json;

// The texts of the page itself, under serve/page in the language files.
constexpr std::array<std::string_view, 37> PAGE_KEYS{
    "title",       "intro",        "song_label",  "song_placeholder", "drop_zone",
    "file_button", "file_clear",   "file_chosen", "options",          "song_title",
    "instrument",  "platform",     "layout",      "aspect",           "theme",
    "key",         "octave",       "parts",       "parts_hint",       "bpm",
    "auto",        "theme_light",  "theme_dark",  "detected",         "notation",
    "key_found",   "octave_shift", "notes_kept",  "warnings",         "downloads",
    "zip_note",    "language",     "sheet_frame", "working",          "waiting",
    "print",       "all_parts"};

// The text of each --to format, by its description in the language files.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> FORMAT_KEYS{{
    {"html", "render_mode/html/short_desc"},
    {"svg", "render_mode/svg/short_desc"},
    {"png", "render_mode/png/short_desc"},
    {"midi", "render_mode/midi/short_desc"},
    {"json", "render_mode/tavrijson/short_desc"},
    {"grid", "render_mode/tavriascii/short_desc"},
    {"english", "render_mode/englishascii/short_desc"},
    {"jianpu", "render_mode/jianpuascii/short_desc"},
    {"doremi", "render_mode/doremiascii/short_desc"},
    {"pdf", "render_mode/pdf/short_desc"},
}};

// Lists the members of one model enum in the order all_members gives. The value is the member name
// in lower case, so renaming a member changes what the page works with, while the label can be
// reworded freely.
template <model::Mode E>
[[nodiscard]] Json member_choices(const std::string& locale) {
    Json choices = Json::array();
    for (const E member : model::all_members<E>()) {
        // The braces make a JSON object, not a list, because each inner pair begins with a string.
        choices.push_back({{"value", support::unicode::to_lower(model::member_name(member))},
                           {"label", model::get_short_desc(member, locale)}});
    }
    return choices;
}

// Like member_choices, with the platform and instrument of each layout added. They are spelled
// exactly as the values of those two lists, so a layout can be matched to the choices made there.
[[nodiscard]] Json layout_choices(const std::string& locale) {
    Json choices = Json::array();
    for (const model::GamepadLayout layout : model::all_members<model::GamepadLayout>()) {
        const auto& row = model::info(layout);
        choices.push_back(
            {{"value", support::unicode::to_lower(model::member_name(layout))},
             {"label", model::get_short_desc(layout, locale)},
             {"platform", support::unicode::to_lower(model::member_name(row.platform))},
             {"instrument", support::unicode::to_lower(model::member_name(row.instrument))}});
    }
    return choices;
}

[[nodiscard]] Json locale_texts(const std::string& locale,
                                const std::vector<std::string>& formats) {
    Json page = Json::object();
    for (const std::string_view key : PAGE_KEYS) {
        // The page sees the short key: the text at "serve/page/title" is stored as "title".
        page[std::string(key)] = lang::get_string("serve/page/" + std::string(key), locale);
    }
    Json format_choices = Json::array();
    for (const std::string& format : formats) {
        // Searches the pairs by their first half, so "midi" leads to the path of its description.
        // A format without an entry is still offered, with its own name as the label.
        const auto found = std::ranges::find(FORMAT_KEYS, format,
                                             &std::pair<std::string_view, std::string_view>::first);
        format_choices.push_back(
            {{"value", format},
             {"label",
              found == FORMAT_KEYS.end() ? format : lang::get_string(found->second, locale)}});
    }
    // The theme labels are read back from `page`, so "theme_light" and "theme_dark" must stay in
    // PAGE_KEYS; without them the labels would be null.
    return {{"language_name", lang::get_string("serve/language_name", locale)},
            {"page", page},
            {"choices",
             {{"instrument", member_choices<model::InstrumentType>(locale)},
              {"platform", member_choices<model::GamePlatform>(locale)},
              {"layout", layout_choices(locale)},
              {"aspect", member_choices<model::AspectRatio>(locale)},
              {"theme", Json::array({{{"value", "light"}, {"label", page["theme_light"]}},
                                     {{"value", "dark"}, {"label", page["theme_dark"]}}})},
              {"format", format_choices}}}};
}

}  // namespace

// `formats` is the same for all locales and sets the order of the format choices.
Json page_texts(const std::vector<std::string>& formats) {
    Json texts = Json::object();
    for (const std::string& locale : lang::locales()) {
        texts[locale] = locale_texts(locale, formats);
    }
    // The list gives the order of the locales, and each of its entries is a key of `texts`, as
    // both come from lang::locales().
    return {{"locales", lang::locales()}, {"texts", texts}};
}

}  // namespace tavri::serve
