#pragma once

#include <cstddef>
#include <vector>

#include "model/song.h"

// What the head of a sheet shows, the same in every format: the title once, then a line for
// each metadata entry that has a value. A song that opens with a heading naming its title (a
// common way to write a song file) would otherwise show the title twice, so that heading is
// left out of the drawn lines; it stays in the song and in the song's own text.
namespace tavri::render {

// The metadata entries other than the title whose value is not blank, in the song's order.
[[nodiscard]] std::vector<const model::MetaEntry*> header_entries(const model::Song& song);

// Whether the line is a heading (a lyric marked as a heading, or the text of a rule or layer
// mark) holding nothing but the song's title, tags and blanks aside, letter case ignored.
[[nodiscard]] bool repeats_title(const model::Song& song, std::size_t row);

// The first line a sheet draws: 1 when the song's first line repeats the title, else 0.
[[nodiscard]] std::size_t first_drawn_row(const model::Song& song);

}  // namespace tavri::render
