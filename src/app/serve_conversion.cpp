/*
 * Converts songs sent by the web page through the one-shot pipeline and hands the result back in
 * memory. Both convert and download go through render_formats, which settles the request's options
 * into a plan, runs the conversion and collects buffers and messages. The expected refusals on
 * that path are rethrown as BadRequestError, with the console prefix removed where the text was
 * written for a terminal. The constructor loads texts and theme assets beforehand; the request
 * methods are const and work on local data.
 */
#include "app/serve_conversion.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <sstream>
#include <utility>

#include "app/config.h"
#include "app/one_shot_options.h"
#include "lang/lang.h"
#include "maker/song_conversion.h"
#include "model/theme_assets.h"
#include "parsers/song_parser_error.h"
#include "render/render_song.h"
#include "render/song_renderer.h"
#include "support/output.h"
#include "support/unicode.h"
#include "support/zip_archive.h"

namespace tavri::app {
namespace {

using serve::BadRequestError;
using serve::ConvertRequest;

// The themes whose assets the constructor reads in advance. A request's theme is not checked
// against this list but goes to the one-shot options as text.
constexpr std::array<std::string_view, 2> THEMES{"light", "dark"};

// The song's formats, each as the suffix of its files and its buffers.
struct Rendered {
    maker::SongFacts facts;
    std::vector<std::string> parts;  // the MIDI parts asked for
    std::vector<std::string> warnings;
    // One entry for each format delivered by the pipeline. render_formats throws rather than
    // return this list empty, which is why its callers may use front().
    std::vector<std::pair<std::string, render::RenderBuffers>> formats;
};

// Fills the text of `key` in the request's language and throws it. As it never returns, callers
// need no code for the refused case after it.
[[noreturn]] void refuse(std::string_view key, std::string_view locale,
                         const lang::NamedValues& values = {}) {
    throw BadRequestError(lang::get_filled_string(key, locale, values));
}

// `text` without the program's message prefix of `line`'s kind, and without its line feed.
[[nodiscard]] std::string plain_words(std::string text, const std::string& prefix) {
    // Line ends go first, then one prefix at most. With the prefix "tavrimusic: error: ", the text
    // "tavrimusic: error: bad key\n" becomes "bad key"; a text without the prefix only loses its
    // line end.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (text.starts_with(prefix)) {
        text.erase(0, prefix.size());
    }
    return text;
}

// Given a line built around an empty message, this leaves just the prefix in that line's language,
// so no prefix has to be spelled out here.
[[nodiscard]] std::string prefix_of(const std::string& line) {
    return plain_words(line, "");
}

template <class Number>
[[nodiscard]] Number read_number(std::string_view option, const std::string& value,
                                 std::string_view locale) {
    // The whole value must be a number: "120x" stops at the x and is refused, and so is " 120",
    // because from_chars skips no blanks. It also ignores the system locale, so the decimal sign
    // is always a point. For an unsigned type a minus sign is refused as well.
    Number number{};
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size()) {
        refuse("serve/errors/bad_number", locale,
               {{"option", std::string(option)}, {"value", value}});
    }
    return number;
}

// Each option the page may give, as the one-shot option of that name takes it. Options that
// name files or folders, or raise the limits, are not offered.
using OptionSetter =
    std::function<void(OneShotOptions&, const std::string& value, std::string_view locale)>;
// Built on the first call and shared afterwards; the language makes that first initialisation
// happen once even when several threads arrive together. The order here is also the order of the
// names in the unknown-option message.
const std::vector<std::pair<std::string_view, OptionSetter>>& option_setters() {
    static const std::vector<std::pair<std::string_view, OptionSetter>> setters{
        {"notation", [](OneShotOptions& o, const std::string& v, auto) { o.notation = v; }},
        {"instrument", [](OneShotOptions& o, const std::string& v, auto) { o.instrument = v; }},
        {"key", [](OneShotOptions& o, const std::string& v, auto) { o.key = v; }},
        {"octave", [](OneShotOptions& o, const std::string& v, auto) { o.octave = v; }},
        {"fit", [](OneShotOptions& o, const std::string& v, auto) { o.fit = v; }},
        {"parts",
         [](OneShotOptions& o, const std::string& v, auto) {
             std::stringstream words(v);
             // Splits at commas without trimming: "a,b" gives two parts, "a,,b" gives an empty one
             // in the middle, and a comma at the end adds nothing.
             for (std::string part; std::getline(words, part, ',');) {
                 o.parts.push_back(part);
             }
         }},
        {"platform", [](OneShotOptions& o, const std::string& v, auto) { o.platform = v; }},
        {"layout", [](OneShotOptions& o, const std::string& v, auto) { o.layout = v; }},
        {"aspect", [](OneShotOptions& o, const std::string& v, auto) { o.aspect = v; }},
        {"theme", [](OneShotOptions& o, const std::string& v, auto) { o.theme = v; }},
        {"bpm", [](OneShotOptions& o, const std::string& v,
                   std::string_view locale) { o.bpm = read_number<double>("bpm", v, locale); }},
        {"title", [](OneShotOptions& o, const std::string& v, auto) { o.title = v; }},
        {"artist", [](OneShotOptions& o, const std::string& v, auto) { o.artist = v; }},
        {"transcript", [](OneShotOptions& o, const std::string& v, auto) { o.transcript = v; }},
        {"pages",
         [](OneShotOptions& o, const std::string& v, std::string_view locale) {
             const auto pages = read_number<std::size_t>("pages", v, locale);
             // The page limit is a limit of the server too: never lifted, only lowered.
             if (pages == 0 || pages > o.max_pages) {
                 // max_pages still holds the default here, unless an earlier "pages" entry lowered
                 // it, so the upper bound in the message is the limit in force.
                 refuse("messages/range", locale,
                        {{"option", "pages"}, {"low", "1"}, {"high", std::to_string(o.max_pages)}});
             }
             o.max_pages = pages;
         }},
        // The language of the page: already read into the request's locale.
        {"locale", [](OneShotOptions&, const std::string&, auto) {}},
    };
    return setters;
}

// The one-shot options of the request; an empty value leaves the option at its default.
[[nodiscard]] OneShotOptions read_options(const ConvertRequest& request) {
    OneShotOptions options;
    for (const auto& [name, value] : request.options) {
        const auto& setters = option_setters();
        const auto setter =
            std::ranges::find(setters, name, &std::pair<std::string_view, OptionSetter>::first);
        // The name is checked before the value, so an unknown option is refused even when its
        // value is empty.
        if (setter == setters.end()) {
            std::vector<std::string_view> names;
            for (const auto& [known, unused] : setters) {
                names.push_back(known);
            }
            refuse("serve/errors/unknown_option", request.locale,
                   {{"option", name}, {"options", fmt::format("{}", fmt::join(names, ", "))}});
        }
        if (!value.empty()) {
            setter->second(options, value, request.locale);
        }
    }
    return options;
}

[[nodiscard]] OneShotPlan settle(const ConvertRequest& request, const std::string& format) {
    OneShotOptions options = read_options(request);
    // Exactly one format is settled for each request, whatever the defaults of the options say.
    options.formats = {format};
    try {
        // No output folder: the buffers are handed over, never written.
        return settle_conversion(options, request.locale, {});
    } catch (const ConfigExit& refusal) {
        // The refusal was worded for the console. Its line end and the error prefix of the
        // request's language are removed, so the page shows the bare reason.
        throw BadRequestError(
            plain_words(refusal.output(), prefix_of(lang::error_line("", request.locale))));
    }
}

[[nodiscard]] Rendered render_formats(const model::RunContext& context,
                                      const ConvertRequest& request, const std::string& format) {
    // Settled before the song is read, so a bad option is refused without any conversion work.
    const OneShotPlan plan = settle(request, format);
    // An uploaded file wins over typed text whenever it is present, even if it is empty. The
    // stream must live until the conversion ends, because the source holds a pointer to it.
    std::istringstream input(request.file ? *request.file : request.song);
    // An upload without a file name is treated like a typed song: it gets the stock name and no
    // path.
    const std::string name = request.file && !request.filename.empty()
                                 ? request.filename
                                 : lang::get_string("song_limits/typed_song", request.locale);
    // Only the last component of the sent name is kept as the path: "music/old/song.txt" becomes
    // "song.txt". The displayed name stays as it was sent.
    const maker::SongSource source{
        .name = name,
        .path = request.file && !request.filename.empty()
                    ? std::optional(std::filesystem::path(request.filename).filename())
                    : std::nullopt,
        .input = &input};
    Rendered rendered{.facts = {}, .parts = plan.choices.parts, .warnings = {}, .formats = {}};
    std::vector<std::string> messages;
    // Messages are gathered for the reply instead of being printed. The sink refers to the local
    // list, so it may only be used during this call.
    const support::MessageSink sink = [&messages](std::string_view text) {
        messages.emplace_back(text);
    };
    try {
        // The first callback settles the name of the output and accepts the proposed stem
        // unchanged, as no file is written. The second keeps a copy of each format's buffers,
        // which are lent only by reference.
        rendered.facts = maker::convert_song_to_buffers(
            context, source, plan.choices, plan.settings, sink,
            [](const maker::StemRequest& stem) { return stem.stem; },
            [&rendered](std::string_view extension, const render::RenderBuffers& buffers) {
                rendered.formats.emplace_back(std::string(extension), buffers);
            });
    } catch (const maker::SongTooLargeError& error) {
        throw BadRequestError(error.what());
    } catch (const maker::ConversionError& error) {
        throw BadRequestError(error.what());
    } catch (const parsers::SongParserError& error) {
        throw BadRequestError(error.what());
    }
    // One message may hold several lines, and warnings and errors arrive through the same sink.
    // Each line that is not blank becomes its own entry, and both prefixes are tried on it, so
    // either kind ends up as plain words.
    const std::string warning = prefix_of(lang::warning_line("", request.locale));
    const std::string error = prefix_of(lang::error_line("", request.locale));
    for (const std::string& text : messages) {
        std::stringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.find_first_not_of(" \t\r") != std::string::npos) {
                rendered.warnings.push_back(plain_words(plain_words(line, warning), error));
            }
        }
    }
    // A failed format may be reported through the facts rather than by an exception. The last
    // message collected is then given as the reason, or a general text if there was none.
    if (rendered.facts.failed_formats > 0 || rendered.formats.empty()) {
        throw BadRequestError(rendered.warnings.empty()
                                  ? lang::get_string("messages/unknown_error", request.locale)
                                  : rendered.warnings.back());
    }
    return rendered;
}

// Copies either kind of buffer into a string, which here serves as a plain byte container; binary
// content may include zero bytes.
[[nodiscard]] std::string buffer_bytes(const render::RenderBuffer& buffer) {
    if (const auto* text = std::get_if<render::TextBuffer>(&buffer)) {
        return text->text;
    }
    const auto& bytes = std::get<render::ByteBuffer>(buffer).bytes;
    return {bytes.begin(), bytes.end()};
}

[[nodiscard]] std::string content_type(std::string_view extension) {
    static const std::vector<std::pair<std::string_view, std::string_view>> types{
        {".html", "text/html; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".mid", "audio/midi"},
        {".json", "application/json"},
        {".pdf", "application/pdf"}};
    // Matched by ending rather than by equality, so an extension with something before its last
    // suffix still finds its type. Whatever matches no entry is sent as plain text.
    for (const auto& [suffix, type] : types) {
        if (extension.ends_with(suffix)) {
            return std::string(type);
        }
    }
    return "text/plain; charset=utf-8";
}

}  // namespace

// The callback given to the theme assets captures `this` and appends to m_font_told. That member
// is declared before m_context, so it already exists if the callback runs during construction. The
// callback also ties the context to this object's address.
OneShotConverter::OneShotConverter()
    : m_context{
          .theme_assets{model::theme::default_resource_root(),
                        [this](std::string_view text) { m_font_told += text; }, message_locale()},
          .service = {},
          .messages = support::print,
          .locale = message_locale()} {
    // The returned texts are dropped; the calls are made so that the language tables are filled
    // before the first request.
    for (const std::string& locale : lang::locales()) {
        static_cast<void>(lang::load(locale));
    }
    for (const std::string_view theme : THEMES) {
        for (const model::GamePlatform platform : model::all_members<model::GamePlatform>()) {
            static_cast<void>(m_context.theme_assets.files(theme, platform, m_context.messages));
        }
    }
    // What the callback gathered over all themes and platforms is told in one piece, and nothing
    // is told if it stayed empty.
    if (!m_font_told.empty()) {
        m_context.messages(m_font_told);
    }
}

std::vector<std::string> OneShotConverter::formats() const {
    std::vector<std::string> names;
    for (const std::string_view name : offered_format_names()) {
        names.emplace_back(name);
    }
    return names;
}

serve::Converted OneShotConverter::convert(const ConvertRequest& request) const {
    Rendered rendered = render_formats(m_context, request, "html");
    const maker::SongFacts& facts = rendered.facts;
    // An ordered object keeps the fields in the order written here. The notation is given twice:
    // as a lower-case member name that does not depend on the language, and as a label in the
    // request's language.
    nlohmann::ordered_json detected{
        {"notation", support::unicode::to_lower(model::member_name(facts.input_mode))},
        {"notation_label", model::get_short_desc(facts.input_mode, request.locale)},
        {"key", facts.song_key},
        {"octave_shift", facts.octave_shift},
        {"notes", facts.notes},
        {"kept", facts.kept},
        {"parts", rendered.parts},
        {"name", facts.stem}};
    // The page is the first buffer of the single format asked for. The bytes are copied out, while
    // the warnings are moved because `rendered` ends here.
    return {.detected = std::move(detected),
            .warnings = std::move(rendered.warnings),
            .html = buffer_bytes(rendered.formats.front().second.front())};
}

serve::Download OneShotConverter::download(const ConvertRequest& request,
                                           std::string_view format) const {
    const std::vector<std::string> offered = formats();
    // Checked before the conversion, so an unknown format costs no work and the refusal can list
    // the valid names.
    if (std::ranges::find(offered, format) == offered.end()) {
        refuse("serve/errors/bad_format", request.locale,
               {{"format", std::string(format)},
                {"formats", fmt::format("{}", fmt::join(offered, ", "))}});
    }
    const Rendered rendered = render_formats(m_context, request, std::string(format));
    const auto& [extension, buffers] = rendered.formats.front();
    // The renderer is used only to name the files as a one-shot run would; with no folder given
    // and a silent message sink, it writes nothing here. One name is asked for per buffer, so
    // names[i] belongs to buffers[i].
    const std::vector<std::filesystem::path> names =
        render::SongRenderer(request.locale, [](std::string_view) {
        }).build_file_paths(rendered.facts.stem, extension, buffers.size(), {});
    // Pages of one song come in one archive, however many there are.
    if (buffers.size() == 1 && format != "svg" && format != "png") {
        // A single html buffer goes out as it is. A one-page svg or png does not reach this branch
        // and becomes an archive with one entry, so the type of these downloads does not depend on
        // the song's length.
        return {.filename = names.front().filename().string(),
                .content_type = content_type(extension),
                .body = buffer_bytes(buffers.front())};
    }
    std::vector<support::zip::Entry> entries;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        const std::string bytes = buffer_bytes(buffers[i]);
        entries.push_back({.name = names[i].filename().string(),
                           .bytes = std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }
    const std::vector<std::uint8_t> archive = support::zip::make_archive(entries);
    // The stem "song" with the format "png" gives "song_png.zip".
    return {.filename = fmt::format("{}_{}.zip", rendered.facts.stem, format),
            .content_type = "application/zip",
            .body = std::string(archive.begin(), archive.end())};
}

}  // namespace tavri::app
