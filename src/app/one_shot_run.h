#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <istream>

#include "app/config.h"

// The run of the one-shot mode: every song named on the command line converted without a
// question, several at once.
namespace tavri::app {

// Exit status when at least one song could not be written.
inline constexpr int SONG_FAILED_STATUS = 1;

// Where the one-shot mode reads "-" and writes: the path of each file written goes to
// `files`, one a line; messages and the progress line go to `messages`.
struct OneShotStreams {
    std::istream& song_input;
    std::FILE* files;
    std::FILE* messages;
};

// Converts the songs of `options` (options.one_shot.requested is true). `default_song_out`
// gives the output folder when neither --out nor --out_dir is given. Returns 0 when every
// song was written, SONG_FAILED_STATUS when one failed. Throws ConfigExit (status 2, on
// standard error) for options that do not go together or do not hold.
[[nodiscard]] int run_one_shot(const ParsedOptions& options,
                               const std::function<std::filesystem::path()>& default_song_out,
                               const OneShotStreams& streams);

}  // namespace tavri::app
