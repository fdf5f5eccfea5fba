#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "maker/song_bundle.h"
#include "maker/song_limits.h"
#include "model/modes.h"
#include "model/run_context.h"
#include "model/song.h"
#include "parsers/octave_fit.h"
#include "parsers/song_input.h"
#include "parsers/song_parser.h"
#include "render/render_buffer.h"
#include "support/output.h"

// The way of one song from its text to its files, without a question: reading the song file,
// guessing its notation and key, parsing it into a song, rendering the song in every chosen
// format and writing the buffers into the song output folder.
namespace tavri::maker {

// A song as read: text lines, or the bytes of a binary file (MIDI).
using parsers::SongInput;

// Called after each format is rendered, with the bundle so far.
using OnRendered =
    std::function<void(model::RenderMode, const render::RenderBuffers&, const SongBundle&)>;

class SongPipeline {
public:
    // Renders with what the run shares (`context`, which must outlive the pipeline). The
    // parser, the song and the renderers hand their warnings to `messages`.
    SongPipeline(const model::RunContext& context, std::string locale,
                 std::filesystem::path song_out_dir, support::MessageSink messages);

    // What the run shares.
    [[nodiscard]] const model::RunContext& context() const { return *m_context; }

    // Starts a new song whose song parsers print their note errors or not: no notation yet, the
    // harp, notes off the instrument lost, every part of a MIDI file, no file name.
    void start_song(parsers::Warnings warnings);
    // What the song parsers of the song are made with, and the one made already takes too.
    void set_instrument_type(model::InstrumentType type);
    void set_range_fit(notation::RangeFit fit);
    void set_parts(std::vector<std::string> parts);
    // The name of the file the song comes from, which the report of lost notes names.
    void set_song_name(std::string name);

    // The song parser of the notation `mode`, made now unless the current one reads it.
    parsers::SongParser& choose_notation(model::InputMode mode);
    // The song parser of the chosen notation; throws SongParserError before one is chosen.
    [[nodiscard]] parsers::SongParser& song_parser();
    // The song parser of the chosen notation; null before one is chosen.
    [[nodiscard]] const parsers::SongParser* get_song_parser() const {
        return m_song_parser ? &*m_song_parser : nullptr;
    }

    // A pipeline to try another reading of the same notes on: the same locale, output folder,
    // limits and instrument, no notation chosen, and no messages.
    [[nodiscard]] SongPipeline trial() const;

    // The limits songs are held to from now on (default: SongLimits{}).
    void set_limits(const SongLimits& limits) { m_limits = limits; }
    [[nodiscard]] const SongLimits& get_limits() const { return m_limits; }

    // Reads a song file, text or bytes (see support::read_file), named `name` (default: the
    // path). Throws SongTooLargeError, naming the song, for a file past the limits: nothing
    // past them is read.
    [[nodiscard]] SongInput read_song_file(const std::filesystem::path& path,
                                           std::optional<std::string> name = std::nullopt);
    // The same for a stream (standard input), read up to the limits.
    [[nodiscard]] SongInput read_song_stream(std::istream& input, std::string name);
    // The same for content already read: bytes when it starts as a MIDI file does, text
    // otherwise.
    [[nodiscard]] SongInput read_song_content(std::string_view content, std::string name = {});

    // The guesses: the notations the notes may be in (the chosen one alone once there is one),
    // and the keys they may be in, named in the chosen notation (absent for a notation without
    // keys; throws SongParserError before a notation is chosen).
    [[nodiscard]] std::vector<model::InputMode> possible_modes(const SongInput& notes) const;
    [[nodiscard]] std::optional<std::vector<std::string>> possible_keys(const SongInput& notes);
    // The likely notations and the others that read the notes too.
    [[nodiscard]] parsers::NotationGuess notation_guess(const SongInput& notes) const;

    // How many notes each octave shift keeps on the instrument, for a pitch notation;
    // `song_key` is written in the chosen notation.
    [[nodiscard]] parsers::OctaveFit fit_octaves(const SongInput& notes, std::string_view song_key);

    // Parses the notes into the song with the chosen notation; `song_key` is written in it.
    // Throws SongTooLargeError, naming the song as it was read (the typed song when it was not),
    // for a song of more notes than the limit, and keeps no song then.
    model::Song& parse(const SongInput& notes, std::string_view song_key, int octave_shift);
    [[nodiscard]] const std::optional<model::Song>& get_song() const { return m_song; }
    void set_song(model::Song song) { m_song = std::move(song); }
    // Throws MusicSheetMakerError when no song has been parsed yet.
    [[nodiscard]] model::Song& song();

    // Renders the song in every mode, in order, into a bundle that carries its metadata;
    // `on_rendered` (when set) runs after each mode. Modes without renderer are skipped. A mode
    // whose rendering or `on_rendered` fails (see run_format) is left out of the bundle and the
    // next mode goes on.
    [[nodiscard]] SongBundle render(const std::vector<model::RenderMode>& modes,
                                    const render::RenderSettings& settings,
                                    const OnRendered& on_rendered = {},
                                    std::string_view song_name = {});
    // Runs one format's step (rendering, writing). Whatever it throws is reported to the
    // messages as an error naming the song and the format (a file that cannot be written, by
    // the file and the system's reason), and counted; returns whether the step succeeded.
    bool run_format(std::string_view song_name, std::string_view format_name,
                    const std::function<void()>& step);
    // The number of formats that failed since the last call, then 0.
    [[nodiscard]] std::size_t take_failed_formats() { return std::exchange(m_failed_formats, 0); }
    // Writes the buffers into the song output folder, files named after `song_title` with the
    // suffix (model::get_extension of the render mode), and returns their paths. Writing errors
    // reach the caller.
    std::vector<std::filesystem::path> write_files(std::string_view song_title,
                                                   std::string_view extension,
                                                   const render::RenderBuffers& buffers) const;

private:
    const model::RunContext* m_context;
    std::string m_locale;
    std::filesystem::path m_song_out_dir;
    std::optional<parsers::SongParser> m_song_parser;
    std::optional<model::Song> m_song;
    support::MessageSink m_messages;
    std::size_t m_failed_formats = 0;
    SongLimits m_limits;
    // What the song parsers of the song are made with.
    parsers::Warnings m_warnings = parsers::Warnings::SILENT;
    model::InstrumentType m_instrument_type = model::InstrumentType::HARP;
    notation::RangeFit m_range_fit = notation::RangeFit::STRICT;
    std::vector<std::string> m_parts;
    std::string m_song_name;
};

}  // namespace tavri::maker
