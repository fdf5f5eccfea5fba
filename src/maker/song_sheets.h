#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maker/run_file_names.h"
#include "maker/song_bundle.h"
#include "maker/song_choices.h"
#include "maker/song_pipeline.h"
#include "model/modes.h"
#include "model/song.h"
#include "render/render_buffer.h"
#include "support/output.h"

// The steps every front end takes from the notes to the files, with the song's choices: the
// dialogue and the one-shot mode both parse with parse_with_choices, name the song with
// settle_texts and make its sheets with make_sheets.
namespace tavri::maker {

// Parses the notes into the pipeline's song with the choices' notation (when given), key (the
// default key when absent) and octave shift (none when absent). Errors as SongPipeline::parse.
model::Song& parse_with_choices(SongPipeline& pipeline, const SongInput& notes,
                                const SongChoices& choices);

// Gives the song its texts. A song whose file gave texts, when they are kept, takes the given
// texts over them, and `fallback_title` (when given) when its title is still the untitled one;
// any other song takes the given texts, `fallback_title` else the untitled title for a missing
// title, and `song_key`.
void settle_texts(model::Song& song, const SongChoices& choices, std::string_view song_key,
                  const std::optional<std::string>& fallback_title, std::string_view locale);

// Gives the song the stem of its file names in the run (RunFileNames): called once, when the
// song's title and artist are known and before its first file is written.
using ClaimStem = std::function<std::string(const StemRequest&)>;
// Told of the files one format wrote, as soon as they are written; the mode is absent for the
// PDF booklet.
using OnFilesWritten = std::function<void(std::optional<model::RenderMode>,
                                          const std::vector<std::filesystem::path>&)>;

// Given each format's buffers and the suffix of their files (".pdf").
using OnBuffers =
    std::function<void(std::string_view extension, const render::RenderBuffers& buffers)>;

// Where the sheets go.
struct SheetOutput {
    SongNaming naming;
    std::filesystem::path folder;  // the song output folder
    // Null when nothing is to be written: the sheets are only rendered into the bundle.
    ClaimStem claim_stem;
    OnFilesWritten on_written;
    // When set, each format's buffers go here instead of into files (nothing is written).
    OnBuffers on_buffers;
};

// Renders the pipeline's song in every chosen format, in order, then the PDF booklet when it is
// chosen, writing each format's files under the claimed stem as soon as it is rendered. The
// tempo is the chosen one, else the pace the song file tells, else the default. A format that
// cannot be rendered or written is reported and counted by the pipeline (run_format) and the
// next one goes on; the booklet's warnings go to `messages`. Returns the formats rendered.
// The stem is claimed even when the buffers go to `on_buffers`.
SongBundle make_sheets(SongPipeline& pipeline, const SongChoices& choices,
                       const SheetOutput& output, const support::MessageSink& messages);

}  // namespace tavri::maker
