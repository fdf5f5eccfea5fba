#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dialogue/communicator.h"
#include "dialogue/puppet.h"
#include "dialogue/query.h"
#include "maker/run_file_names.h"
#include "maker/song_bundle.h"
#include "maker/song_choices.h"
#include "maker/song_pipeline.h"
#include "maker/song_upload.h"
#include "model/modes.h"
#include "model/song.h"
#include "render/render_buffer.h"

// The puppet that makes music sheets. Sent the stock query "create_song", it runs the whole
// song dialogue with the sender (instrument, notes or song file, notation, key, octave shift,
// output formats, platform, page shape, tempo, metadata), which fills the song's choices
// (SongChoices); with them it makes the sheets as every front end does (make_sheets) and
// answers with the bundle of rendered buffers. At the console it also writes the buffers into
// the song output folder.
namespace tavri::maker {

struct MakerSettings {
    std::optional<std::string> locale;                      // "en_US" when absent
    std::optional<std::filesystem::path> application_root;  // support::app_root() when absent
    std::optional<std::filesystem::path> song_in_dir;   // <application root>/test_songs when absent
    std::optional<std::filesystem::path> song_out_dir;  // <application root>/songs_out when absent
    std::optional<UploadSetting> tavrijson_url_api;     // no upload when absent
    JsonUrlGenerator json_url_generator{};              // the song-sharing client when empty
    // The file names taken by the songs of the run, shared with whatever else writes into
    // the run's folders; the maker's own when null (one maker, one run).
    std::shared_ptr<RunFileNames> file_names{};
};

// Whether a step has its recipient answer at once, or only sends its question and leaves the
// answer to be collected later (a front end may then receive several questions at once).
enum class Execute { NOW, LATER };

// What a "no" to the sheets of a song that lost notes leads to.
enum class Declined {
    END,               // the dialogue ends
    ASK_OCTAVE_AGAIN,  // the octave shift is asked again, if the answer could change
};

struct StepOptions {
    std::vector<dialogue::QueryPtr> prerequisites{};  // null entries are left out
    Execute execute = Execute::NOW;
};

// What one dialogue step did: the query it sent (null when it asked nothing) and the value it
// obtained (absent when the answer is to be collected later).
template <class T>
struct Asked {
    dialogue::QueryPtr query;
    std::optional<T> value;
};

struct SongMetadata {
    std::string title;
    std::string artist;
    std::string transcript;
};

// The notes the dialogue obtained, and the name of their song file as the user gave it
// (absent for typed notes): messages name the song after it.
struct AskedNotes {
    SongInput input;
    std::optional<std::string> file;
};

class MusicSheetMaker : public dialogue::Puppet {
public:
    // Makes the songs with what the run shares (`context`, which must outlive the maker).
    explicit MusicSheetMaker(const model::RunContext& context, MakerSettings settings = {});
    MusicSheetMaker(const MusicSheetMaker&) = delete;
    MusicSheetMaker& operator=(const MusicSheetMaker&) = delete;

    [[nodiscard]] std::string get_name() const override;
    [[nodiscard]] std::string get_locale() const override { return m_locale; }
    [[nodiscard]] dialogue::Communicator& communicator() override { return m_communicator; }
    // Keeps the locale when it is supported (normalised); otherwise the system's, with a warning.
    void set_locale(std::string_view locale);

    [[nodiscard]] const std::optional<model::Song>& get_song() const {
        return m_pipeline.get_song();
    }
    void set_song(model::Song song) { m_pipeline.set_song(std::move(song)); }
    // The number of output formats that failed since the last call (each was reported and the
    // others still written), then 0.
    [[nodiscard]] std::size_t take_failed_formats() { return m_pipeline.take_failed_formats(); }

    [[nodiscard]] const std::filesystem::path& get_application_root() const {
        return m_application_root;
    }
    [[nodiscard]] const std::filesystem::path& get_song_in_dir() const { return m_song_in_dir; }
    [[nodiscard]] const std::filesystem::path& get_song_out_dir() const { return m_song_out_dir; }
    // Every render mode, in member order, less the withheld ones.
    [[nodiscard]] std::vector<model::RenderMode> get_render_modes_enabled() const;
    // The modes that have no renderer in this build.
    [[nodiscard]] const std::vector<model::RenderMode>& get_render_modes_disabled() const {
        return m_render_modes_disabled;
    }

    // The whole song dialogue with `sender`: the bundle of the song's sheets, absent when the
    // player declined to go on. Throws MusicSheetMakerError without sender; the errors of the
    // dialogue, the parser and the renderers otherwise.
    [[nodiscard]] std::optional<SongBundle> create_song(dialogue::Puppet* sender,
                                                        const dialogue::QueryPtr& query);

    // What create_song tells the player when it declined to go on.
    static constexpr std::string_view DECLINED_EXPLANATION = "Execution aborted by the player.";

    // The dialogue steps, in the order create_song takes them.
    Asked<bool> ask_instructions(dialogue::Puppet& recipient, const StepOptions& options = {});
    Asked<model::InstrumentType> ask_instrument(dialogue::Puppet& recipient,
                                                const StepOptions& options = {});
    Asked<AskedNotes> ask_notes_or_file(dialogue::Puppet& recipient,
                                        const StepOptions& options = {});
    Asked<std::string> ask_notes(dialogue::Puppet& recipient, const StepOptions& options = {});
    // `typed_name` (the name that matched nothing) is named in the question, which lists the
    // song files nearest to it first. Value: the file's path; empty when the question was
    // passed over (the notes are then typed).
    Asked<std::filesystem::path> ask_file(dialogue::Puppet& recipient,
                                          std::string_view typed_name = {},
                                          const StepOptions& options = {});
    Asked<model::InputMode> ask_input_mode(dialogue::Puppet& recipient, const SongInput& notes,
                                           const StepOptions& options = {});
    Asked<std::string> ask_song_key(dialogue::Puppet& recipient, const SongInput& notes,
                                    model::InputMode input_mode, const StepOptions& options = {});
    // The question tells how many of `notes` the best shift and no shift keep in `song_key`.
    Asked<int> ask_octave_shift(dialogue::Puppet& recipient, model::InputMode input_mode,
                                const SongInput& notes, std::string_view song_key,
                                const StepOptions& options = {});
    // Value: true to go on (no notice, or a notice, or a yes), false after a no. The question
    // says what a no does (`declined`); the caller does it.
    Asked<bool> display_error_ratio(dialogue::Puppet& recipient, Declined declined = Declined::END,
                                    const StepOptions& options = {});
    Asked<std::vector<model::RenderMode>> ask_render_modes(dialogue::Puppet& recipient,
                                                           const StepOptions& options = {});
    Asked<model::GamePlatform> ask_platform(dialogue::Puppet& recipient,
                                            const StepOptions& options = {});
    // Value absent when the platform has no gamepad.
    Asked<std::optional<model::GamepadLayout>> ask_gamepad(dialogue::Puppet& recipient,
                                                           model::GamePlatform platform,
                                                           model::InstrumentType instrument,
                                                           const StepOptions& options = {});
    Asked<model::AspectRatio> ask_aspect_ratio(dialogue::Puppet& recipient,
                                               const std::vector<model::RenderMode>& render_modes,
                                               const StepOptions& options = {});
    Asked<double> ask_song_bpm(dialogue::Puppet& recipient,
                               const std::vector<model::RenderMode>& render_modes,
                               const StepOptions& options = {});
    Asked<bool> ask_song_keep_metadata(dialogue::Puppet& recipient,
                                       const StepOptions& options = {});
    // Sends the title, artist and transcript questions, then has them answered together.
    Asked<SongMetadata> ask_song_metadata(dialogue::Puppet& recipient,
                                          const StepOptions& options = {});

    // Parses the notes into the maker's song with the choices' notation, key and octave shift
    // and returns it.
    model::Song& parse_song(const SongInput& notes, const SongChoices& choices);

    // Renders the song in every chosen mode, in order, into a bundle; at the console each
    // mode's files are written, with their message, before the next mode is rendered, under a
    // stem that no earlier song of the run took (RunFileNames). Messages name the song after
    // `song_file` as the user gave it, after its title when it was typed. Throws
    // MusicSheetMakerError when there is no song yet.
    SongBundle render_song(dialogue::Puppet& recipient, const SongChoices& choices,
                           const std::optional<std::string>& song_file = std::nullopt);
    // Writes the buffers into the song output folder, files named after `song_title`, and tells
    // the recipient what was written. Writing errors reach the caller.
    Asked<bool> send_buffers_to_files(std::string_view song_title, model::RenderMode render_mode,
                                      const render::RenderBuffers& buffers,
                                      dialogue::Puppet& recipient, const StepOptions& options = {});
    // Tells the recipient which files of `render_mode` were written.
    Asked<bool> tell_files_written(model::RenderMode render_mode,
                                   const std::vector<std::filesystem::path>& paths,
                                   dialogue::Puppet& recipient, const StepOptions& options = {});
    // Uploads the bundle's JSON recording and shows the link. Asks nothing when the bundle has no
    // JSON render, when no upload is set, or when the upload gives no link.
    Asked<bool> send_json_url(dialogue::Puppet& recipient, const SongBundle& bundle,
                              const StepOptions& options = {});

protected:
    // Runs the handler of each stock query (only create_song has one) and replies with what it
    // returns; without queries, the pending ones addressed to the maker. Throws
    // MusicSheetMakerError for a query the maker cannot handle.
    void do_execute_queries(const std::optional<std::vector<dialogue::QueryPtr>>& queries) override;

private:
    using Replacements = dialogue::Replacements;

    // Sends a stock query with the prerequisites of `options` and, unless told to wait, has the
    // recipient answer it.
    dialogue::QueryPtr send_query(std::string_view name, dialogue::Puppet& recipient,
                                  std::optional<Replacements> replacements,
                                  dialogue::QueryOverrides overrides, const StepOptions& options);
    // The texts that explain the notations, filled from the song parser's delimiters.
    [[nodiscard]] Replacements notation_help_replacements(bool with_layers_and_rulers) const;
    // recipient_specifics/<what>/<recipient's name>.
    [[nodiscard]] std::string recipient_specific(std::string_view what,
                                                 const dialogue::Puppet& recipient) const;
    [[nodiscard]] std::string shortest(const std::filesystem::path& path) const;
    // Typed notes at the console: keeps asking for lines until an empty one.
    Asked<AskedNotes> ask_more_notes(dialogue::Puppet& recipient, std::vector<std::string> notes,
                                     dialogue::QueryPtr last_query, const StepOptions& options);
    // Reads a song file, text or bytes; at the console says which file was opened.
    [[nodiscard]] SongInput read_song_file(const std::filesystem::path& path,
                                           const dialogue::Puppet& recipient);

    const model::RunContext* m_context;
    std::string m_locale;
    dialogue::Communicator m_communicator;
    std::filesystem::path m_application_root;
    std::filesystem::path m_song_in_dir;
    std::filesystem::path m_song_out_dir;
    SongPipeline m_pipeline;
    std::vector<model::RenderMode> m_render_modes_disabled;
    std::optional<SongUpload> m_upload;
    std::shared_ptr<RunFileNames> m_file_names;
};

// Splits text at line feeds, keeping empty lines (a trailing line feed gives a last empty line).
[[nodiscard]] std::vector<std::string> split_lines(std::string_view text);

}  // namespace tavri::maker
