#include "maker/song_sheets.h"

#include "lang/lang.h"
#include "model/constants.h"
#include "render/render_song.h"

namespace tavri::maker {

namespace fs = std::filesystem;

model::Song& parse_with_choices(SongPipeline& pipeline, const SongInput& notes,
                                const SongChoices& choices) {
    if (choices.notation) {
        static_cast<void>(pipeline.choose_notation(*choices.notation));
    }
    return pipeline.parse(notes,
                          choices.song_key.value_or(std::string(model::constants::DEFAULT_KEY)),
                          choices.octave_shift.value_or(0));
}

void settle_texts(model::Song& song, const SongChoices& choices, std::string_view song_key,
                  const std::optional<std::string>& fallback_title, std::string_view locale) {
    const SongTexts& texts = choices.texts;
    if (song.get_meta_changed() && choices.keep_file_texts) {
        // A file whose title is blank (a MIDI file without a sequence name) still has the
        // untitled title of a new song, and is named like a song without texts.
        if (fallback_title && song.get_title() == lang::get_string("song_meta/untitled", locale)) {
            song.set_meta_value("title", fallback_title);
        }
        song.set_meta_value("title", texts.title);
        song.set_meta_value("artist", texts.artist);
        song.set_meta_value("transcript", texts.transcript);
        return;
    }
    song.set_meta({.title = texts.title ? texts.title
                                        : fallback_title.value_or(
                                              lang::get_string("song_meta/untitled", locale)),
                   .artist = texts.artist.value_or(""),
                   .transcript = texts.transcript.value_or(""),
                   .song_key = std::string(song_key)});
}

SongBundle make_sheets(SongPipeline& pipeline, const SongChoices& choices,
                       const SheetOutput& output, const support::MessageSink& messages) {
    model::Song& song = pipeline.song();
    // The pace a song file tells is looked up only when no tempo was chosen.
    const auto file_pace = [&pipeline] {
        return static_cast<double>(
            pipeline.song_parser().get_suggested_bpm().value_or(model::constants::DEFAULT_BPM));
    };
    const render::RenderSettings settings{.aspect_ratio = choices.aspect_ratio,
                                          .theme = choices.theme,
                                          .gamepad = choices.gamepad,
                                          .css_mode = model::CSSMode::EMBED,
                                          .tempo = choices.tempo ? *choices.tempo : file_pace(),
                                          .max_pages = choices.max_pages};
    const std::string& name = output.naming.song;
    if (!output.claim_stem) {
        return pipeline.render(choices.render_modes, settings, {}, name);
    }
    const std::string stem =
        output.claim_stem(stem_request(song, output.folder, output.naming, choices.render_modes));
    const auto write = [&](std::optional<model::RenderMode> mode, std::string_view extension,
                           const render::RenderBuffers& buffers) {
        if (output.on_buffers) {
            output.on_buffers(extension, buffers);
            return;
        }
        const std::vector<fs::path> paths = pipeline.write_files(stem, extension, buffers);
        if (output.on_written) {
            output.on_written(mode, paths);
        }
    };
    SongBundle bundle = pipeline.render(
        choices.render_modes, settings,
        [&](model::RenderMode mode, const render::RenderBuffers& buffers, const SongBundle&) {
            write(mode, model::get_extension(mode), buffers);
        },
        name);
    if (choices.pdf_booklet) {
        static_cast<void>(pipeline.run_format(name, "PDF", [&] {
            write(std::nullopt, render::PDF_EXTENSION,
                  {render::render_pdf_booklet(song, settings, pipeline.context().theme_assets,
                                              messages)});
        }));
    }
    return bundle;
}

}  // namespace tavri::maker
