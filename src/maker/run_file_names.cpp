/*
 * Turns a song's metadata and render modes into a request for a file stem, then grants a stem
 * whose files do not meet those of a song served earlier. Requests come through
 * RunFileNames::claim, in call order, or through a Turn, which first waits for its index; both end
 * in grant, which searches m_claimed and adds to it. One mutex guards that list and the turn
 * state, so grant, find_conflict and end_turn rely on their caller holding it.
 */
#include "maker/run_file_names.h"

#include <fmt/format.h>

#include <algorithm>

#include "lang/lang.h"
#include "maker/song_bundle.h"

namespace tavri::maker {

StemRequest stem_request(const model::Song& song, std::filesystem::path folder,
                         const SongNaming& naming, const std::vector<model::RenderMode>& modes) {
    SongBundle named;
    named.set_meta(song.get_meta());
    std::string stem = named.get_sanitized_song_filename();
    if (stem.empty() && naming.file) {
        stem = sanitized_file_stem(naming.file->stem().string());
    }
    if (stem.empty()) {
        stem = sanitized_file_stem(lang::get_string("song_meta/untitled", naming.locale));
    }
    const bool pages = std::ranges::any_of(modes, [](model::RenderMode mode) {
        return mode == model::RenderMode::SVG || mode == model::RenderMode::PNG;
    });
    return {.folder = std::move(folder),
            .stem = std::move(stem),
            .song = naming.song,
            .pages = pages ? PageFiles::NUMBERED : PageFiles::NONE};
}
namespace {

namespace fs = std::filesystem;

// Files of two songs are compared by folder as written, made absolute: the songs of one run
// name their folder the same way.
[[nodiscard]] fs::path comparable_folder(const fs::path& folder) {
    std::error_code error;
    fs::path normal = fs::absolute(folder, error);
    normal = (error ? folder : normal).lexically_normal();
    // A root folder has no file name either, but no relative path, so it stays as it is.
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();  // "out/" is "out"
    }
    return normal;
}

// Whether `longer` is `stem` followed by one digit or more.
[[nodiscard]] bool is_numbered_from(std::string_view longer, std::string_view stem) {
    // Equal stems must stop here, since all_of over an empty rest would be true.
    if (longer.size() <= stem.size() || !longer.starts_with(stem)) {
        return false;
    }
    return std::ranges::all_of(longer.substr(stem.size()),
                               [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string RunFileNames::claim(const StemRequest& request, std::string_view locale,
                                const support::MessageSink& messages) {
    const std::lock_guard lock(m_mutex);
    return grant(request, locale, messages);
}

const RunFileNames::Claimed* RunFileNames::find_conflict(const fs::path& folder,
                                                         std::string_view stem,
                                                         PageFiles pages) const {
    for (const Claimed& earlier : m_claimed) {
        if (earlier.folder != folder) {
            continue;
        }
        if (earlier.stem == stem ||
            (pages == PageFiles::NUMBERED && is_numbered_from(earlier.stem, stem)) ||
            (earlier.pages == PageFiles::NUMBERED && is_numbered_from(stem, earlier.stem))) {
            return &earlier;
        }
    }
    return nullptr;
}

std::string RunFileNames::grant(const StemRequest& request, std::string_view locale,
                                const support::MessageSink& messages) {
    const fs::path folder = comparable_folder(request.folder);
    const Claimed* conflict = find_conflict(folder, request.stem, request.pages);
    std::string stem = request.stem;
    if (conflict != nullptr) {
        const std::string earlier_song = conflict->song;
        // Each number follows the requested stem, not the last try: with "__a" and "__a (2)"
        // taken, "__a" becomes "__a (3)".
        for (int number = 2; find_conflict(folder, stem, request.pages) != nullptr; ++number) {
            stem = fmt::format("{} ({})", request.stem, number);
        }
        // The sink runs under the lock, so it must not claim from the same RunFileNames, which
        // would deadlock. With an empty sink the song is renamed silently.
        if (messages) {
            messages(lang::get_filled_string(
                         "output_files/renamed", locale,
                         {{"song", request.song}, {"earlier_song", earlier_song}, {"stem", stem}}) +
                     "\n");
        }
    }
    m_claimed.push_back({folder, stem, request.song, request.pages});
    return stem;
}

void RunFileNames::end_turn(std::size_t index) {
    // Turns 1 and 2 dropped while 0 is pending are only remembered; when 0 ends, the loop below
    // moves m_next_turn from 1 to 3.
    if (index != m_next_turn) {
        m_ended_early.insert(index);
        return;
    }
    ++m_next_turn;
    while (m_ended_early.erase(m_next_turn) > 0) {
        ++m_next_turn;
    }
    // Each waiting turn wants a different index, so waking just one could wake the wrong one.
    m_turn_ended.notify_all();
}

RunFileNames::Turn::~Turn() {
    // A granted claim has already ended the turn. If grant threw, m_stem is still empty and the
    // turn ends here.
    if (!m_stem) {
        const std::lock_guard lock(m_names.m_mutex);
        m_names.end_turn(m_index);
    }
}

std::string RunFileNames::Turn::claim(const StemRequest& request, std::string_view locale,
                                      const support::MessageSink& messages) {
    if (m_stem) {
        return *m_stem;
    }
    std::unique_lock lock(m_names.m_mutex);
    m_names.m_turn_ended.wait(lock, [this] { return m_names.m_next_turn == m_index; });
    m_stem = m_names.grant(request, locale, messages);
    m_names.end_turn(m_index);
    return *m_stem;
}

}  // namespace tavri::maker
