#include "maker/song_pipeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <new>
#include <utility>

#include "lang/lang.h"
#include "maker/music_sheet_maker_error.h"
#include "render/render_song.h"
#include "render/song_renderer.h"
#include "render/song_renderer_error.h"
#include "support/file_utils.h"

namespace tavri::maker {

SongPipeline::SongPipeline(const model::RunContext& context, std::string locale,
                           std::filesystem::path song_out_dir, support::MessageSink messages)
    : m_context(&context),
      m_locale(std::move(locale)),
      m_song_out_dir(std::move(song_out_dir)),
      m_messages(std::move(messages)) {}

void SongPipeline::start_song(parsers::Warnings warnings) {
    m_song_parser.reset();
    m_warnings = warnings;
    m_instrument_type = model::InstrumentType::HARP;
    m_range_fit = notation::RangeFit::STRICT;
    m_parts.clear();
    m_song_name.clear();
}

void SongPipeline::set_instrument_type(model::InstrumentType type) {
    m_instrument_type = type;
    if (m_song_parser) {
        m_song_parser->set_instrument_type(type);
    }
}

void SongPipeline::set_range_fit(notation::RangeFit fit) {
    m_range_fit = fit;
    if (m_song_parser) {
        m_song_parser->set_range_fit(fit);
    }
}

void SongPipeline::set_parts(std::vector<std::string> parts) {
    m_parts = std::move(parts);
    if (m_song_parser) {
        m_song_parser->set_parts(m_parts);
    }
}

void SongPipeline::set_song_name(std::string name) {
    m_song_name = std::move(name);
    if (m_song_parser) {
        m_song_parser->set_song_name(m_song_name);
    }
}

parsers::SongParser& SongPipeline::choose_notation(model::InputMode mode) {
    if (m_song_parser && m_song_parser->get_input_mode() == mode) {
        return *m_song_parser;
    }
    m_song_parser.emplace(mode, m_locale, m_warnings, m_messages);
    m_song_parser->set_instrument_type(m_instrument_type);
    m_song_parser->set_range_fit(m_range_fit);
    m_song_parser->set_parts(m_parts);
    m_song_parser->set_song_name(m_song_name);
    return *m_song_parser;
}

parsers::SongParser& SongPipeline::song_parser() {
    if (!m_song_parser) {
        throw parsers::SongParserError("No notation is chosen for the song yet");
    }
    return *m_song_parser;
}

SongPipeline SongPipeline::trial() const {
    SongPipeline trial(*m_context, m_locale, m_song_out_dir, [](std::string_view) {});
    trial.start_song(parsers::Warnings::SILENT);
    trial.m_limits = m_limits;
    trial.m_instrument_type = m_instrument_type;
    trial.m_range_fit = m_range_fit;
    trial.m_parts = m_parts;
    return trial;
}

SongInput SongPipeline::read_song_file(const std::filesystem::path& path,
                                       std::optional<std::string> name) {
    std::string origin = name ? std::move(*name) : path.string();
    try {
        support::FileLines file = support::read_file(path, m_limits.read_limit());
        if (file.kind == support::ContentKind::BYTES) {
            std::string bytes;
            for (const std::string& line : file.lines) {
                bytes += line;
            }
            return SongInput::from_bytes(std::move(bytes), std::move(origin));
        }
        return SongInput(std::move(file.lines), std::move(origin));
    } catch (const support::InputTooLargeError& error) {
        throw too_many_bytes(origin, error, m_limits, m_locale);
    }
}

SongInput SongPipeline::read_song_stream(std::istream& input, std::string name) {
    std::string content;
    try {
        content = support::read_bounded(input, m_limits.read_limit());
    } catch (const support::InputTooLargeError& error) {
        throw too_many_bytes(name, error, m_limits, m_locale);
    }
    return read_song_content(content, std::move(name));
}

SongInput SongPipeline::read_song_content(std::string_view content, std::string name) {
    if (content.starts_with(parsers::MIDI_SIGNATURE)) {
        return SongInput::from_bytes(std::string(content), std::move(name));
    }
    return SongInput(support::file_lines(content, support::ContentKind::TEXT).lines,
                     std::move(name));
}

std::vector<model::InputMode> SongPipeline::possible_modes(const SongInput& notes) const {
    return notation_guess(notes).likely;
}

parsers::NotationGuess SongPipeline::notation_guess(const SongInput& notes) const {
    if (m_song_parser) {
        return {{m_song_parser->get_input_mode()}, {}};
    }
    return parsers::guess_notation(notes, parsers::notation_detection(m_locale, m_instrument_type));
}

std::optional<std::vector<std::string>> SongPipeline::possible_keys(const SongInput& notes) {
    return song_parser().find_key(notes);
}

parsers::OctaveFit SongPipeline::fit_octaves(const SongInput& notes, std::string_view song_key) {
    return parsers::fit_octave_shift(song_parser(), notes, song_key);
}

model::Song& SongPipeline::parse(const SongInput& notes, std::string_view song_key,
                                 int octave_shift) {
    m_song = song_parser().parse_song(notes, song_key, octave_shift);
    try {
        const std::string song_name = notes.origin().empty()
                                          ? lang::get_string("song_limits/typed_song", m_locale)
                                          : notes.origin();
        check_notes_limit(*m_song, song_name, m_limits, m_locale);
    } catch (const SongTooLargeError&) {
        m_song.reset();
        throw;
    }
    return *m_song;
}

model::Song& SongPipeline::song() {
    if (!m_song) {
        throw MusicSheetMakerError("No song has been parsed yet");
    }
    return *m_song;
}

SongBundle SongPipeline::render(const std::vector<model::RenderMode>& modes,
                                const render::RenderSettings& settings,
                                const OnRendered& on_rendered, std::string_view song_name) {
    const model::Song& rendered = song();
    render::RenderSettings named = settings;
    named.song_name = song_name;
    SongBundle bundle;
    bundle.set_meta(rendered.get_meta());
    if (std::ranges::find(modes, model::RenderMode::JIANPUASCII) != modes.end()) {
        for (const std::string& text : parsers::jianpu_sheet_warnings(m_locale)) {
            m_messages(lang::warning_line(fmt::format("{}: {}", song_name, text), m_locale));
        }
    }
    for (const model::RenderMode mode : modes) {
        static_cast<void>(run_format(song_name, model::get_short_desc(mode, m_locale), [&] {
            std::optional<render::RenderBuffers> buffers =
                render::render_song(rendered, mode, named, m_context->theme_assets, m_messages);
            if (!buffers) {
                return;
            }
            // Moved, not copied: a JSON recording may be megabytes long.
            const render::RenderBuffers& stored = bundle.add_render(mode, std::move(*buffers));
            if (on_rendered) {
                on_rendered(mode, stored, bundle);
            }
        }));
    }
    return bundle;
}

bool SongPipeline::run_format(std::string_view song_name, std::string_view format_name,
                              const std::function<void()>& step) {
    std::string reason;
    try {
        step();
        return true;
    } catch (const render::OutputFileError& error) {
        // A file that cannot be written is named with the system's reason, as it always was.
        ++m_failed_formats;
        m_messages(lang::error_line(fmt::format("{}: {}", song_name, error.what()), m_locale));
        return false;
    } catch (const std::bad_alloc&) {
        reason = lang::get_string("output_files/no_memory", m_locale);
    } catch (const std::exception& error) {
        reason = error.what();
    }
    ++m_failed_formats;
    m_messages(fmt::format("{}\n", lang::get_filled_string("output_files/format_failed", m_locale,
                                                           {{"song", std::string(song_name)},
                                                            {"format", std::string(format_name)},
                                                            {"reason", reason}})));
    return false;
}

std::vector<std::filesystem::path> SongPipeline::write_files(
    std::string_view song_title, std::string_view extension,
    const render::RenderBuffers& buffers) const {
    return render::SongRenderer(m_locale, m_messages)
        .write_buffers_to_files(song_title, extension, buffers, m_song_out_dir);
}

}  // namespace tavri::maker
