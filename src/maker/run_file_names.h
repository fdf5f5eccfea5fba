#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/modes.h"
#include "model/song.h"
#include "support/output.h"

// The file names the songs of one run have taken, so that no song of the run writes over
// another's files. Made once by the front end of a run (a one-shot run, a batch, a dialogue
// session) and shared by its songs; safe to use from several threads.
//
// A song claims the stem of its file names once it knows its title and artist, before it
// writes anything. A stem conflicts with one claimed earlier in the same folder when their
// files may meet: the same stem, or, for a song that may write numbered page files, one stem
// followed only by digits being the other ("song_4" writes "song_40.png", the page of the
// song "song_40"). A conflicting song gets "<stem> (2)", "<stem> (3)"..., the first that is
// free, with a warning naming both songs. Files of earlier runs are not looked at: writing
// over them is what running again means.
namespace tavri::maker {

// Whether a song may write numbered page files (SVG and PNG pages), whose names are the stem
// followed by the page number.
enum class PageFiles { NONE, NUMBERED };

struct StemRequest {
    std::filesystem::path folder;
    std::string stem;
    std::string song;  // names the song in messages: its file as given, or its title
    PageFiles pages = PageFiles::NONE;
};

// What names a song besides its metadata.
struct SongNaming {
    std::string song;                           // names the song in messages
    std::optional<std::filesystem::path> file;  // the song file, when it was read from one
    std::string_view locale;                    // of the untitled song's name
};

// The request for a song's stem, in `folder`, numbered pages when `modes` hold SVG or PNG. The
// stem is the one its metadata gives; when that cleans to nothing, the song file's name, then
// the untitled song's name: never empty, never a hidden file.
[[nodiscard]] StemRequest stem_request(const model::Song& song, std::filesystem::path folder,
                                       const SongNaming& naming,
                                       const std::vector<model::RenderMode>& modes);

class RunFileNames {
public:
    RunFileNames() = default;
    RunFileNames(const RunFileNames&) = delete;
    RunFileNames& operator=(const RunFileNames&) = delete;

    // Claims a stem at once, for songs made one after the other. Returns the stem granted;
    // a renamed song is reported to `messages` in `locale`.
    [[nodiscard]] std::string claim(const StemRequest& request, std::string_view locale,
                                    const support::MessageSink& messages);

    // The turn of the song at `index` (counted from 0) among songs made at the same time, so
    // that stems are granted in song order whichever song is ready first. Its claim waits
    // until every song before it has claimed or ended without claiming; a turn dropped
    // without a claim ends its song's turn, so a song that fails early holds nobody up.
    // Every index from 0 up must get its turn once, each from its own thread.
    class Turn {
    public:
        Turn(RunFileNames& names, std::size_t index) : m_names(names), m_index(index) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn();

        // As RunFileNames::claim, in turn. Claiming twice returns the first stem again.
        [[nodiscard]] std::string claim(const StemRequest& request, std::string_view locale,
                                        const support::MessageSink& messages);

    private:
        RunFileNames& m_names;
        std::size_t m_index;
        std::optional<std::string> m_stem;
    };

private:
    struct Claimed {
        std::filesystem::path folder;
        std::string stem;
        std::string song;
        PageFiles pages;
    };

    // Under the lock: the first free stem, and the song whose stem made the request's taken.
    [[nodiscard]] std::string grant(const StemRequest& request, std::string_view locale,
                                    const support::MessageSink& messages);
    [[nodiscard]] const Claimed* find_conflict(const std::filesystem::path& folder,
                                               std::string_view stem, PageFiles pages) const;
    // Under the lock: the turn at `index` is over.
    void end_turn(std::size_t index);

    std::mutex m_mutex;
    std::condition_variable m_turn_ended;
    std::vector<Claimed> m_claimed;
    std::size_t m_next_turn = 0;
    std::set<std::size_t> m_ended_early;  // turns over before every earlier one was
};

}  // namespace tavri::maker
