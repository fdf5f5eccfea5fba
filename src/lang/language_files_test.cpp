// Checks the shipped language files: every locale holds exactly the key tree the program looks
// up, every leaf is text, and each text uses only the placeholders its caller fills in.

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lang/lang.h"
#include "support/unicode.h"
#include "support/yaml.h"

namespace tavri::lang {
namespace {

namespace fs = std::filesystem;
namespace yaml = support::yaml;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using Placeholders = std::set<std::string, std::less<>>;
// Leaf key ("stock_queries/notes/question") to the placeholders the program fills in it.
using KeyTree = std::map<std::string, Placeholders, std::less<>>;

// One row covers a whole query: query is the middle part of the key, and the five texts named in
// STOCK_TEXT_NAMES share the one set. The views point at string literals, so the rows own no text
// for the name.
struct StockTexts {
    std::string_view query;
    // What a text may use, not what it must use: check_placeholders reports a name outside this
    // set, but a translation that leaves an offered placeholder out passes.
    Placeholders placeholders;
};

// The notation help that the sheet maker offers to the instructions and to the notes questions.
const Placeholders NOTATION_HELP = {"input_modes",      "icon_delimiter", "pause",
                                    "quaver_delimiter", "quaver_example", "jianpu_quaver_delimiter",
                                    "repeat_indicator", "lyric_delimiter"};

// Taking base by value gives the caller a fresh copy, so NOTATION_HELP itself stays as it is.
// Names found in both sets collapse into one: with(NOTATION_HELP, {"skip"}) holds the 8 notation
// names and skip, 9 in all.
Placeholders with(Placeholders base, const Placeholders& more) {
    base.insert(more.begin(), more.end());
    return base;
}

const std::vector<StockTexts>& stock_texts() {
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid. Change a set here when the caller of that query fills in more or fewer names, since
    // the set is typed by hand and not read from the maker.
    static const std::vector<StockTexts> table = {
        {"aspect_ratio", {"skip"}},
        {"discord_ad", {}},
        {"empty_song", {"if_no"}},
        {"few_errors", {}},
        {"file", {"songs_in", "put_in_songs_in", "song_files", "typed_name", "skip"}},
        {"game_platform", {}},
        {"gamepad_layout", {}},
        {"instructions_command_line", with(NOTATION_HELP, {"layer_delimiter", "ruler_delimiters"})},
        {"instructions_music_cog", with(NOTATION_HELP, {"layer_delimiter", "ruler_delimiters"})},
        {"instructions_tavri_music_website",
         with(NOTATION_HELP, {"layer_delimiter", "ruler_delimiters"})},
        {"instrument_type", {}},
        {"keep_meta", {}},
        {"many_errors", {"if_no"}},
        {"musical_notation", {"default_notation", "skip"}},
        {"no_possible_key", {"song_key"}},
        {"no_song_file", {"render_mode"}},
        {"notes", with(NOTATION_HELP, {"skip"})},
        {"notes_file", with(NOTATION_HELP, {"put_in_songs_in", "songs_in"})},
        {"octave_shift", {"recommended_octave_shift", "skip_number", "octave_fit"}},
        {"one_input_mode", {"input_mode"}},
        {"one_possible_key", {"song_key"}},
        {"one_song_file", {"render_mode", "song_file"}},
        {"original_artist", {}},
        {"possible_keys", {"song_key"}},
        {"recommended_key", {"skip", "song_key"}},
        {"render_modes", {"all_modes"}},
        {"several_song_files",
         {"render_mode", "songs_out", "num_files", "first_file", "last_file"}},
        {"tavrijson_url", {"url"}},
        {"song_bpm", {"skip_number"}},
        {"song_title", {"skip"}},
        {"transcript_writer", {"skip"}},
    };
    // Each row stands for five keys, so a new query needs one row here and all five texts in every
    // locale, empty ones included.
    return table;
}

// These are the last parts of the keys under each query. The key must be present even where its
// text is empty: for few_errors, a file without "stock_queries/few_errors/help_text" is reported
// as missing, while the same key with a blank value passes.
constexpr std::string_view STOCK_TEXT_NAMES[] = {"foreword", "question", "afterword", "input_tip",
                                                 "help_text"};

// A recipient-specific text is put into every query that offers it, and its own placeholders
// are filled by the second pass, so it may only use what all those queries offer (itself aside).
const std::map<std::string_view, Placeholders>& recipient_specifics() {
    // The sets follow from stock_texts(): put_in_songs_in is offered by the file and notes_file
    // queries, and both of them also offer songs_in, so it may use that name. If another query
    // came to offer put_in_songs_in without songs_in, this set would have to shrink. An empty set
    // also makes a text that names itself, such as {skip} inside skip, a reported fault.
    static const std::map<std::string_view, Placeholders> table = {
        {"skip", {}},
        {"skip_number", {}},
        {"put_in_songs_in", {"songs_in"}},
        {"all_modes", {}},
        // The afterword of the tempo question for a song that has a pace of its own.
        {"keep_file_pace", {"file_bpm"}},
    };
    // expected_tree() repeats each of these entries for the three puppets, so a name added here
    // asks every locale for three more texts.
    return table;
}

// Adds the cross product of members and leaves under a group, all without placeholders. The group
// may itself hold a slash: "gamepad_layout/switch" with {"normal"} and {"sw1", "sw2", "sw3"} adds
// three keys, the first being "gamepad_layout/switch/normal/sw1".
void add_members(KeyTree& tree, std::string_view group,
                 const std::vector<std::string_view>& members,
                 const std::vector<std::string_view>& leaves) {
    for (const auto member : members) {
        for (const auto leaf : leaves) {
            // emplace keeps an entry that is already there. A key listed twice with different
            // placeholders therefore keeps the first set and drops the second without a word, here
            // and throughout expected_tree().
            tree.emplace(fmt::format("{}/{}/{}", group, member, leaf), Placeholders{});
        }
    }
}

// The hand-kept list that both directions of check_language_tree() are measured against. A key
// added here but not to the files is reported as missing in each locale that lacks it; a text
// added to the files but not here is reported as unexpected. Both have to change together.
const KeyTree& expected_tree() {
    // The lambda runs once, on the first call, and its result is then shared by all checks as a
    // constant.
    static const KeyTree tree = [] {
        KeyTree result;
        for (const auto& [query, placeholders] : stock_texts()) {
            for (const auto text : STOCK_TEXT_NAMES) {
                // The whole set of the query goes to each of its texts, so a foreword may use
                // {song_key} wherever the question may.
                result.emplace(fmt::format("stock_queries/{}/{}", query, text), placeholders);
            }
        }
        for (const auto* key : {"words/yes_word", "words/no_word", "song_meta/title",
                                "song_meta/artist", "song_meta/transcript", "song_meta/musical_key",
                                "song_meta/untitled", "warnings/tavrijson_url_connection",
                                "warnings/thousands_separator", "warnings/list_separator"}) {
            // An empty set forbids named placeholders altogether; it does not switch the check
            // off. A {name} in any of these texts is reported.
            result.emplace(key, Placeholders{});
        }
        result.emplace("warnings/jianpu_pause", Placeholders{"pause"});
        // Why one note of a song cannot be read, and the line that ends the list.
        for (const auto* reason :
             {"unreadable", "not_in_scale", "not_in_key", "out_of_range", "not_a_key"}) {
            result.emplace(fmt::format("warnings/note_errors/{}", reason), Placeholders{"note"});
        }
        // Kept out of the loop above because this line is given a count where the reasons are
        // given a note.
        result.emplace("warnings/note_errors/more_not_listed", Placeholders{"count"});
        result.emplace("warnings/jianpu_quaver_delimiter",
                       Placeholders{"jianpu_quaver_delimiter", "quaver_delimiter"});
        // The one line that tells a MIDI file's notes off the instrument, cause by cause.
        for (const auto* instrument : {"harp", "drum"}) {
            // The group ends in a slash so that the leaf names can be appended directly, giving
            // "warnings/notes_off_harp/summary". Both instruments need the same six texts.
            const std::string group = fmt::format("warnings/notes_off_{}/", instrument);
            result.emplace(group + "summary", Placeholders{"song", "lost", "notes", "causes"});
            result.emplace(group + "out_of_range", Placeholders{"count"});
            result.emplace(group + "not_in_key", Placeholders{"count", "key"});
            result.emplace(group + "unreadable", Placeholders{"count"});
            // Notes moved by octaves onto the instrument: after the causes, or alone.
            result.emplace(group + "also_folded", Placeholders{"count"});
            // Unlike also_folded, which is offered a count alone, this text can stand by itself,
            // so it gets the song, the number folded and the total.
            result.emplace(group + "folded", Placeholders{"song", "folded", "notes"});
        }
        result.emplace("midi_parts/unknown", Placeholders{"part", "parts"});
        result.emplace("open_file", Placeholders{"file_path"});
        // The octave question's guide: which shift keeps the most notes.
        result.emplace("octave_fit/best_shift",
                       Placeholders{"best_shift", "best_kept", "zero_kept"});
        // Each outcome has its own key because the values on offer differ: best_shift and
        // best_kept exist for the best_shift text but not here, where a translation copied from
        // that text would be reported.
        result.emplace("octave_fit/zero_best", Placeholders{"zero_kept"});
        result.emplace("octave_fit/all_notes", Placeholders{"num_notes"});
        result.emplace("octave_fit/only_note", Placeholders{"num_notes"});
        result.emplace("octave_fit/some_notes", Placeholders{"kept", "num_notes"});
        result.emplace("octave_fit/no_note", Placeholders{});
        // The song files listed in the file question.
        result.emplace("song_files/heading", Placeholders{});
        result.emplace("song_files/none", Placeholders{});
        result.emplace("song_files/more", Placeholders{"num_more"});
        // What a "no" to the sheets of a song that lost notes does.
        result.emplace("error_ratio/no_goes_back", Placeholders{});
        result.emplace("error_ratio/no_stops", Placeholders{});
        // Why an answer was refused, and what the question takes.
        result.emplace("refusals/line", Placeholders{"problem", "accepted"});
        result.emplace("refusals/not_a", Placeholders{"answer", "what"});
        result.emplace("refusals/out_of_range", Placeholders{"answer"});
        result.emplace("refusals/needed", Placeholders{});
        result.emplace("refusals/no_file", Placeholders{"answer"});
        result.emplace("refusals/not_accepted", Placeholders{"answer"});
        result.emplace("refusals/separator", Placeholders{});
        result.emplace("refusals/last_separator", Placeholders{});
        result.emplace("refusals/in_file", Placeholders{"file", "key", "reason"});
        for (const char* what :
             {"instrument", "aspect_ratio", "game_platform", "gamepad_layout", "input_mode",
              "render_mode", "key", "choice", "yes_no", "number", "whole_number"}) {
            // The same noun keys serve any refusal that needs them, so they take no placeholders
            // of their own; refusals/not_a is the text that offers {what}.
            result.emplace(fmt::format("refusals/what/{}", what), Placeholders{});
        }
        result.emplace("refusals/accepted/choice", Placeholders{"choices", "last"});
        result.emplace("refusals/accepted/choices", Placeholders{"choices", "last"});
        result.emplace("refusals/accepted/yes_no", Placeholders{"yes", "no"});
        result.emplace("refusals/accepted/whole_number", Placeholders{"lowest", "highest"});
        result.emplace("refusals/accepted/number", Placeholders{"lowest", "highest"});
        result.emplace("refusals/accepted/file", Placeholders{"folder"});
        // Files of a run: a failed write, a song renamed, a song cut at the page limit.
        result.emplace("output_files/write_failed", Placeholders{"file", "reason"});
        result.emplace("output_files/renamed", Placeholders{"song", "earlier_song", "stem"});
        result.emplace("output_files/pages_cut",
                       Placeholders{"song", "format", "max_pages", "lines_drawn", "num_lines"});
        result.emplace("output_files/page_note", Placeholders{"num_missing"});
        // One format of a song that failed; the others are still written.
        result.emplace("output_files/format_failed", Placeholders{"song", "format", "reason"});
        result.emplace("output_files/no_memory", Placeholders{});
        // Message lines, and the reasons the one-shot mode gives for a song or an option.
        result.emplace("messages/error", Placeholders{"text"});
        result.emplace("messages/warning", Placeholders{"text"});
        for (const auto* key : {"no_such_file", "is_folder", "only_words", "notation_unknown",
                                "no_notes", "unknown_error", "need_song", "out_twice",
                                "stdin_twice", "html_no_song", "json_encrypted", "json_from_midi",
                                "json_unknown_form", "json_too_large", "json_too_deep"}) {
            // The keys in this loop are bare sentences. One that comes to need a value must leave
            // the list and get its own line with a set, as the entries below have.
            result.emplace(fmt::format("messages/{}", key), Placeholders{});
        }
        result.emplace("messages/notes_unreadable", Placeholders{"broken", "total"});
        result.emplace("messages/html_too_large", Placeholders{"size", "max_size"});
        result.emplace("messages/midi_unreadable", Placeholders{"reason"});
        result.emplace("messages/bad_choice", Placeholders{"option", "value", "choices"});
        result.emplace("messages/range", Placeholders{"option", "low", "high"});
        result.emplace("messages/at_least", Placeholders{"option", "low"});
        result.emplace("messages/no_layouts", Placeholders{"platform", "platforms"});
        result.emplace("messages/dialogue_only", Placeholders{"option"});
        for (const auto* key :
             {"path_missing", "path_reserved", "path_not_folder", "path_not_file"}) {
            // These four differ only in their wording, so they share the set; path_not_kind stands
            // apart because it is also given a kind.
            result.emplace(fmt::format("messages/{}", key), Placeholders{"path"});
        }
        result.emplace("messages/path_not_kind", Placeholders{"path", "kind"});
        result.emplace("messages/folder_unwritable", Placeholders{"path", "reason"});
        result.emplace("messages/unknown_question", Placeholders{"key", "nearest"});
        result.emplace("messages/batch_file_unreadable", Placeholders{});
        result.emplace("messages/bad_locale", Placeholders{"given", "locale"});
        result.emplace("messages/no_locale", Placeholders{"locale"});
        result.emplace("messages/key_unnamed", Placeholders{"key", "default"});
        result.emplace("messages/midi_key", Placeholders{"key", "default"});
        result.emplace("messages/midi_tempo", Placeholders{"tempo", "default"});
        result.emplace("messages/theme_files_missing", Placeholders{"kind", "folder"});
        result.emplace("messages/font_missing", Placeholders{"file"});
        result.emplace("messages/picture_missing", Placeholders{"picture", "platform"});
        result.emplace("messages/service_address", Placeholders{"source"});
        result.emplace("messages/upload_not_json", Placeholders{});
        result.emplace("messages/upload_no_address", Placeholders{});
        result.emplace("messages/upload_status", Placeholders{"status"});
        result.emplace("messages/input_ended", Placeholders{"question"});
        // A song refused for its size.
        result.emplace("song_limits/typed_song", Placeholders{});
        result.emplace("song_limits/too_many_bytes",
                       Placeholders{"song", "size_limit", "max_notes", "max_bytes"});
        result.emplace("song_limits/too_many_notes",
                       Placeholders{"song", "num_notes", "max_notes", "max_bytes"});
        result.emplace("song_limits/imported_too_large",
                       Placeholders{"song", "size_limit", "max_notes"});
        // The web page: its own texts, its refusals and the lines of its server.
        for (const auto* key : {"title",       "intro",        "song_label",  "song_placeholder",
                                "drop_zone",   "file_button",  "file_clear",  "options",
                                "song_title",  "instrument",   "platform",    "layout",
                                "aspect",      "theme",        "key",         "octave",
                                "parts",       "parts_hint",   "bpm",         "auto",
                                "theme_light", "theme_dark",   "detected",    "notation",
                                "key_found",   "octave_shift", "warnings",    "downloads",
                                "zip_note",    "language",     "sheet_frame", "working",
                                "waiting",     "print",        "all_parts"}) {
            // Page texts without values. file_chosen and notes_kept sit below, outside the loop,
            // because they are filled in.
            result.emplace(fmt::format("serve/page/{}", key), Placeholders{});
        }
        result.emplace("serve/page/file_chosen", Placeholders{"name"});
        result.emplace("serve/page/notes_kept", Placeholders{"kept", "notes"});
        for (const auto* key :
             {"bad_type", "bad_json", "bad_value", "bad_base64", "no_song", "no_format",
              "malformed", "not_found", "too_large", "busy", "internal", "too_long"}) {
            // As with the page texts, errors that carry an option, a value or a format are listed
            // after the loop with their own sets.
            result.emplace(fmt::format("serve/errors/{}", key), Placeholders{});
        }
        result.emplace("serve/errors/bad_format", Placeholders{"format", "formats"});
        result.emplace("serve/errors/unknown_option", Placeholders{"option", "options"});
        result.emplace("serve/errors/bad_number", Placeholders{"option", "value"});
        result.emplace("serve/language_name", Placeholders{});
        result.emplace("serve/console/listening", Placeholders{"url"});
        result.emplace("serve/console/network_open", Placeholders{});
        result.emplace("serve/console/phone_address", Placeholders{"url"});
        result.emplace("serve/console/bind_failed", Placeholders{"host", "port", "reason"});
        result.emplace("serve/console/stopped", Placeholders{});
        // Ten members with two leaves each make 20 keys. A new input mode needs its name here and
        // both descriptions in every locale.
        add_members(result, "input_mode",
                    {"tavrikeyboard", "tavri", "tavrihtml", "tavrijson", "english", "doremi",
                     "jianpu", "englishchords", "doremijp", "midi"},
                    {"short_desc", "long_desc"});
        add_members(result, "render_mode",
                    {"html", "svg", "png", "midi", "tavrijson", "tavriascii", "englishascii",
                     "jianpuascii", "doremiascii", "pdf"},
                    {"short_desc"});
        add_members(result, "instrument_type", {"normal", "drum"}, {"short_desc", "long_desc"});
        // Keys are compared exactly, upper and lower case included: "A4" is expected, so a file
        // with "a4" gets two faults, the unexpected key and the missing one.
        add_members(result, "aspect_ratio",
                    {"widescreen", "oldtv", "square", "A4", "vertical_panel"}, {"short_desc"});
        add_members(result, "game_platform", {"mobile", "playstation", "switch"},
                    {"short_desc", "long_desc"});
        // The normal and drum layouts need separate calls because their leaves differ. In one call
        // the cross product would also demand ps2, ps3 and ps4 for the drum, which has ps1 alone.
        add_members(result, "gamepad_layout/playstation", {"normal"}, {"ps1", "ps2", "ps3", "ps4"});
        add_members(result, "gamepad_layout/switch", {"normal"}, {"sw1", "sw2", "sw3"});
        add_members(result, "gamepad_layout/playstation", {"drum"}, {"ps1"});
        add_members(result, "gamepad_layout/switch", {"drum"}, {"sw1"});
        // Each text exists once per puppet, as in "recipient_specifics/skip/command_line", with
        // the same set for all three, so the wording may differ by recipient but not the values it
        // may use.
        for (const auto& [specific, placeholders] : recipient_specifics()) {
            for (const auto* puppet : {"command_line", "music_cog", "tavri_music_website"}) {
                result.emplace(fmt::format("recipient_specifics/{}/{}", specific, puppet),
                               placeholders);
            }
        }
        return result;
    }();
    return tree;
}

// Only the stock query texts may be left empty (a query without afterword, an information
// without help); its question never.
bool may_be_empty(std::string_view key) {
    // A language may group the digits of large numbers with a space ("2 133").
    return (key.starts_with("stock_queries/") && !key.ends_with("/question")) ||
           key == "warnings/thousands_separator";
}

// Walks the tree depth first and records each value that is not a map under its slash-joined path.
// The map borrows pointers into the tree, so the root must outlive it. A map with no entries
// records nothing, and the keys expected below it then show up as missing.
void flatten(const yaml::Node& node, const std::string& path,
             std::map<std::string, const yaml::Node*>& leaves) {
    // Anything but a map ends the walk, including null and lists, so that check_language_tree()
    // can report a value of the wrong kind. Text where a group belongs, as in "game_platform:
    // {mobile: Mobile}", becomes the leaf "game_platform/mobile", which is unexpected.
    if (!node.is_map()) {
        leaves.emplace(path, &node);
        return;
    }
    for (const auto& [name, child] : node.as_map()) {
        // The root has an empty path, and the test for it keeps a slash from leading the key:
        // "words" comes first, then "words/yes_word". A leading slash would match nothing in
        // expected_tree().
        flatten(child, path.empty() ? name : path + "/" + name, leaves);
    }
}

// Named placeholders are "{name}"; "{{" and "}}" are literal braces. Anything else with a brace
// (positional "{0}" or "{}", an unclosed brace) is reported as it stands.
void check_placeholders(std::string_view key, std::string_view text, const Placeholders& offered,
                        std::vector<std::string>& problems) {
    // The body moves the index forward itself when it has used up more than one character, on top
    // of the step made here.
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // Doubled braces have to be taken first, or the tests below would see each half as a
        // fault. In "{{x}}" the pair at 0 is skipped, x is passed over, and the pair at 3 is
        // skipped, so nothing is reported.
        if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c) {
            ++at;
            continue;
        }
        // Closing braces that belong to a valid placeholder never reach this point, because the
        // scan jumps to them at the end of the body.
        if (c == '}') {
            problems.push_back(fmt::format("{}: lone closing brace", key));
            continue;
        }
        if (c != '{') {
            continue;
        }
        // For "{pause}" at 0 the closing brace is at 6, which gives a name of 6 - 0 - 1 = 5
        // characters. Without a closing brace the length is forced to 0, since the subtraction
        // would otherwise start from npos.
        const auto close = text.find('}', at);
        const auto name = text.substr(at + 1, close == std::string_view::npos ? 0 : close - at - 1);
        // Lower-case letters and underscores are all a name may hold, so digits, capitals and
        // format specifications such as "{count:>3}" count as malformed.
        const bool is_name =
            !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == name.npos;
        if (close == std::string_view::npos || !is_name) {
            // The excerpt is cut at 12 bytes to keep the line short. The index stays on the
            // opening brace, so the scan goes on inside the bad placeholder, and "{0}" also yields
            // a lone closing brace.
            problems.push_back(
                fmt::format("{}: malformed placeholder at '{}'", key, text.substr(at, 12)));
            continue;
        }
        // The transparent comparator of Placeholders lets the set be searched with a string_view,
        // without building a string for each name.
        if (!offered.contains(name)) {
            // In the format string "{{" and "}}" print braces around the value, so the line reads
            // "placeholder {skip} is not filled there".
            problems.push_back(
                fmt::format("{}: placeholder {{{}}} is not filled there", key, name));
        }
        // Jumping to the closing brace keeps it from being read as a lone one or as half of a
        // pair. In "{song}}}" the first brace closes the name and the other two are one literal
        // brace.
        at = close;
    }
}

// Every fault of a language tree, one line each; empty when the tree is sound.
std::vector<std::string> check_language_tree(const yaml::Node& root) {
    std::vector<std::string> problems;
    std::map<std::string, const yaml::Node*> leaves;
    // The borrowed pointers are used in this function alone and the result holds strings, so a
    // caller may pass a temporary tree.
    flatten(root, "", leaves);
    // First direction: what the program looks up but the file lacks. A key that is present with an
    // empty value is not missing; the second loop judges it.
    for (const auto& [key, placeholders] : expected_tree()) {
        if (!leaves.contains(key)) {
            problems.push_back(fmt::format("{}: missing", key));
        }
    }
    // Second direction: each leaf of the file gets the first verdict that fits, in the order
    // unexpected, empty, not text, and then its placeholders.
    for (const auto& [key, node] : leaves) {
        const auto expected = expected_tree().find(key);
        if (expected == expected_tree().end()) {
            // Without an entry there is no set to compare with, so the text of an unknown key is
            // not looked at further.
            problems.push_back(fmt::format("{}: unexpected key", key));
        } else if (node->is_null() ||
                   (node->is_text() && support::unicode::is_blank(node->as_text()))) {
            // Null and blank text are handled together and before the test for text. Otherwise
            // "untitled: " with nothing after it, which YAML reads as null, would be called not
            // text, and an empty afterword would be a fault.
            if (!may_be_empty(key)) {
                problems.push_back(fmt::format("{}: empty", key));
            }
        } else if (!node->is_text()) {
            // YAML gives unquoted words and digits a type of their own: yes is read as a boolean
            // and shown as 'True', and 1 as a number. Quoting the value in the file makes it text.
            problems.push_back(
                fmt::format("{}: not text but '{}' (quote it)", key, node->text_form()));
        } else {
            // Several faults in one text give several lines, so this may add more than one problem
            // for the key.
            check_placeholders(key, node->as_text(), expected->second, problems);
        }
    }
    return problems;
}

// Reads from the source tree through TAVRI_SOURCE_DIR, which the build has to define, so the files
// as they are being edited are what gets tested.
yaml::Node load_locale(std::string_view locale) {
    return yaml::load_file(fs::path(TAVRI_SOURCE_DIR) / "langs" / fmt::format("{}.yaml", locale));
}

TEST(LanguageFiles, EveryLocaleHoldsExactlyTheKeyTreeWithItsPlaceholders) {
    // Only locales that locales() returns are loaded; a file in langs outside that list is not
    // checked here.
    for (const auto& locale : locales()) {
        SCOPED_TRACE(locale);
        // An expectation and not an assertion, so one faulty locale does not hide the others, and
        // the failure prints the whole list of problems.
        EXPECT_THAT(check_language_tree(load_locale(locale)), IsEmpty());
    }
}

// Yes/no questions accept these words and, when their first letters differ, those letters too.
TEST(LanguageFiles, YesAndNoWordsAreDistinctTexts) {
    for (const auto& locale : locales()) {
        SCOPED_TRACE(locale);
        // Kept in a variable because the pointers found below refer into this tree.
        const auto root = load_locale(locale);
        const auto* words = root.find("words");
        // The assertions guard the dereferences after them. They also end the whole test, so
        // locales after a failing one are not examined in that run.
        ASSERT_NE(words, nullptr);
        const auto* yes = words->find("yes_word");
        const auto* no = words->find("no_word");
        ASSERT_TRUE(yes != nullptr && yes->is_text());
        ASSERT_TRUE(no != nullptr && no->is_text());
        // Compared as whole characters, not bytes: in UTF-8 the Cyrillic letters д and н both
        // begin with the byte D0, so comparing first bytes would call them equal.
        const auto yes_chars = support::unicode::to_u32(yes->as_text());
        const auto no_chars = support::unicode::to_u32(no->as_text());
        // front() on an empty string is undefined, so this must come before the comparison.
        ASSERT_FALSE(yes_chars.empty() || no_chars.empty());
        // Stricter than distinct words: two different words with the same first letter fail as
        // well, because the one-letter answers depend on that letter.
        EXPECT_NE(yes_chars.front(), no_chars.front());
    }
}

// The checker itself must catch each kind of fault, or the test above proves nothing.
TEST(LanguageFiles, CheckerReportsEachKindOfFault) {
    // A small YAML text and a part of the line it must provoke. A part is enough, which lets a
    // case leave out details such as the excerpt of a malformed placeholder.
    struct Case {
        std::string_view yaml_text;
        std::string_view problem;
    };
    const Case cases[] = {
        {"words: {yes_word: yes}", "words/yes_word: not text but 'True'"},
        {"song_meta: {title: 1}", "song_meta/title: not text"},
        {"stock_queries: {notes: {question: Notes}}", "stock_queries/notes/help_text: missing"},
        {"aspect_ratio: {a4: {short_desc: A4}}", "aspect_ratio/a4/short_desc: unexpected key"},
        {"game_platform: {mobile: Mobile}", "game_platform/mobile: unexpected key"},
        {"song_meta: {untitled: }", "song_meta/untitled: empty"},
        {"stock_queries: {few_errors: {question: ' '}}",
         "stock_queries/few_errors/question: empty"},
        {"stock_queries: {no_song_file: {question: 'No {song_key}'}}",
         "stock_queries/no_song_file/question: placeholder {song_key} is not filled there"},
        {"recipient_specifics: {skip: {command_line: 'press {skip}'}}",
         "recipient_specifics/skip/command_line: placeholder {skip} is not filled there"},
        {"open_file: 'Opened {0}'", "open_file: malformed placeholder"},
        {"open_file: 'Opened {}'", "open_file: malformed placeholder"},
        {"open_file: 'Opened {file_path'", "open_file: malformed placeholder"},
        {"open_file: 'Opened file_path}'", "open_file: lone closing brace"},
    };
    // A fault kind added to check_language_tree() or check_placeholders() needs a case in the
    // table above.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaml_text);
        const auto problems = check_language_tree(yaml::load_text(c.yaml_text, "case"));
        // Each fragment holds a key or so of the full tree, so its list is also full of "missing"
        // lines. The expected line therefore has to be among them, not alone.
        EXPECT_THAT(problems, Contains(HasSubstr(std::string(c.problem))));
    }
    // The opposite check: escaped braces and an offered placeholder in one text must pass. The
    // list cannot be empty, as the other keys are missing, so the test asks that no line is about
    // open_file, which also shows that the key was found.
    const auto literal =
        check_language_tree(yaml::load_text("open_file: '{{x}} {file_path}'", "case"));
    EXPECT_THAT(literal, Not(Contains(HasSubstr("open_file:"))));
}

}  // namespace
}  // namespace tavri::lang
