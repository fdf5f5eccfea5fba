#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "parsers/octave_fit.h"

// Lines that help a user answer a question the first time: which octave shift keeps the
// notes, which song files there are to name.
namespace tavri::maker {

// Song files the help of the file question lists at most.
inline constexpr std::size_t MAX_LISTED_SONG_FILES = 20;

// One line: the shift that keeps the most notes, how many it keeps, and how many 0 keeps.
[[nodiscard]] std::string octave_fit_line(const parsers::OctaveFit& fit, std::string_view locale);

// A name typed by the user, ready to be shown in a question: control characters escaped,
// braces kept literal through the filling of placeholders.
[[nodiscard]] std::string shown_in_question(std::string_view name);

// The song files of `folder`, nearest to `typed_name` first, one per line under a heading, at
// most MAX_LISTED_SONG_FILES and how many more; a sentence of its own when there is none.
[[nodiscard]] std::string song_file_list(const std::filesystem::path& folder,
                                         std::string_view typed_name, std::string_view locale);

}  // namespace tavri::maker
