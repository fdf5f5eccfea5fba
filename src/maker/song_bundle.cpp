/*
 * Holds one song's metadata and rendered buffers in insertion order, and derives the stem of its
 * file names. Both stores are vectors of pairs searched from the front, so replacing a value keeps
 * its place and a new key or mode goes to the end. A stem is made from artist and title joined,
 * then cleaned character by character, then cut to a character and a byte limit.
 */
#include "maker/song_bundle.h"

#include <fmt/format.h>

#include <algorithm>

#include "maker/music_sheet_maker_error.h"
#include "model/constants.h"
#include "support/unicode.h"

namespace tavri::maker {
namespace {

// Counted in characters, not bytes; cut_stem applies it together with the byte limit below.
constexpr auto MAX_FILENAME_LENGTH =
    static_cast<std::size_t>(model::constants::MAX_FILENAME_LENGTH);
// Most file systems cap a file name at 255 bytes. The stem leaves room for the longest
// suffix ("_tavriABC15.txt") and a two-digit page number, so that a title of 127 characters
// outside ASCII still makes a file that can be written.
constexpr std::size_t MAX_STEM_BYTES = 255 - 15 - 2;
// These are dropped, not replaced: "a\b/c" becomes "abc". Both path separators are among them, so
// a title cannot add a folder to the path.
constexpr std::u32string_view FORBIDDEN = U"\\/:\"~`#*?<>|";

// An enum can hold a number that names no member, such as 42 after a cast, so the index is checked
// against the table.
bool is_known_render_mode(model::RenderMode mode) {
    const int index = model::member_index(mode);
    return index >= 0 && static_cast<std::size_t>(index) < model::RENDER_MODE_TABLE.size();
}

// Drops forbidden and invisible characters and the dots that would hide the file, trims
// blanks and turns each inner run of blanks into "_".
std::u32string clean_stem(std::u32string_view raw) {
    std::u32string out;
    bool pending_blank = false;
    for (char32_t c : raw) {
        // Only dots before the first kept character go: "..hidden" becomes "hidden", while "a.b"
        // keeps its dot.
        if (FORBIDDEN.find(c) != std::u32string_view::npos || (c == U'.' && out.empty())) {
            continue;
        }
        // Tested before is_invisible, so a character that both would match counts as a blank.
        if (support::unicode::is_blank(c)) {
            // The "_" is written only when another character follows, which drops trailing blanks;
            // blanks before the first kept character leave no mark.
            pending_blank = !out.empty();
            continue;
        }
        if (support::unicode::is_invisible(c)) {
            continue;
        }
        if (pending_blank) {
            out.push_back(U'_');
            pending_blank = false;
        }
        out.push_back(c);
    }
    return out;
}

std::string cut_stem(std::u32string_view stem) {
    std::string out;
    std::size_t count = 0;
    for (char32_t c : stem) {
        const std::string encoded = support::unicode::to_utf8(c);
        // Whole characters are added or none: "__" and three-byte characters stop at 2 + 78 * 3 =
        // 236 bytes, as one more would make 239, over 238.
        if (count == MAX_FILENAME_LENGTH || out.size() + encoded.size() > MAX_STEM_BYTES) {
            break;
        }
        out += encoded;
        ++count;
    }
    return out;
}

}  // namespace

void SongBundle::set_meta(const model::SongMeta& song_meta) {
    for (const auto& [key, entry] : song_meta) {
        // Only the value is kept; the rest of the entry, such as a "Title: " label, is left
        // behind.
        set_meta_value(key, entry.value);
    }
}

void SongBundle::set_meta_value(std::string_view key, std::string value) {
    const auto found = std::ranges::find(m_meta, key, &Meta::value_type::first);
    if (found != m_meta.end()) {
        found->second = std::move(value);
    } else {
        m_meta.emplace_back(std::string(key), std::move(value));
    }
}

const render::RenderBuffers& SongBundle::add_render(model::RenderMode render_mode,
                                                    render::RenderBuffers buffers) {
    // Checked before anything is stored, so a refused mode leaves the bundle unchanged.
    if (!is_known_render_mode(render_mode)) {
        throw MusicSheetMakerError(fmt::format("{} passed to SongBundle is not a valid RenderMode",
                                               static_cast<int>(render_mode)));
    }
    const auto found = std::ranges::find(m_renders, render_mode, &Render::first);
    if (found != m_renders.end()) {
        found->second = std::move(buffers);
        return found->second;
    }
    // The returned reference may dangle once another mode is added, because the vector can move
    // its elements.
    return m_renders.emplace_back(render_mode, std::move(buffers)).second;
}

void SongBundle::add_render(model::RenderMode render_mode, render::RenderBuffer buffer) {
    render::RenderBuffers buffers;
    buffers.push_back(std::move(buffer));
    static_cast<void>(add_render(render_mode, std::move(buffers)));
}

SongBundle::Renders SongBundle::get_renders(
    const std::vector<model::RenderMode>& render_modes) const {
    if (render_modes.empty()) {
        return m_renders;
    }
    Renders selected;
    // Walking the bundle, not the request, keeps bundle order and returns a mode asked for twice
    // only once.
    for (const auto& render : m_renders) {
        if (std::ranges::find(render_modes, render.first) != render_modes.end()) {
            selected.push_back(render);
        }
    }
    return selected;
}

SongBundle::Renders SongBundle::get_renders(model::RenderMode render_mode) const {
    return get_renders(std::vector<model::RenderMode>{render_mode});
}

const render::RenderBuffers& SongBundle::get_buffers(model::RenderMode render_mode) const {
    // Static, so that the reference returned for a mode not held stays valid.
    static const render::RenderBuffers NONE;
    const auto found = std::ranges::find(m_renders, render_mode, &Render::first);
    return found != m_renders.end() ? found->second : NONE;
}

std::pair<std::size_t, std::size_t> SongBundle::get_size() const {
    std::size_t buffers = 0;
    for (const auto& render : m_renders) {
        buffers += render.second.size();
    }
    return {m_renders.size(), buffers};
}

std::string SongBundle::debug_string() const {
    const auto [modes, buffers] = get_size();
    return fmt::format("<SongBundle, {} render modes, {} buffers total>", modes, buffers);
}

// Null means the key is missing, which differs from a blank value. The pointer holds only until
// the metadata changes.
const std::string* SongBundle::find_meta(std::string_view key) const {
    const auto found = std::ranges::find(m_meta, key, &Meta::value_type::first);
    return found != m_meta.end() ? &found->second : nullptr;
}

std::string sanitized_file_stem(std::string_view text) {
    // Cleaning comes first, so dropped characters do not use up the length limits.
    std::string stem = cut_stem(clean_stem(support::unicode::to_u32(text)));
    // Also true for an empty stem.
    if (std::ranges::all_of(stem, [](char c) { return c == '_'; })) {
        return {};
    }
    return stem;
}

std::string SongBundle::get_sanitized_song_filename() const {
    const std::string* artist = find_meta("artist");
    const std::string* title = find_meta("title");
    if (artist == nullptr || title == nullptr) {
        return {};
    }
    // Cleaning the joined text lets a blank at the end of the artist count: "e " and "f" give
    // "e___f", one "_" for the blank and two from the separator.
    return sanitized_file_stem(*artist + "__" + *title);
}

}  // namespace tavri::maker
