/*
 * Checks songs built in memory: the metadata a new song starts with, which values set_meta takes,
 * the counts and lookups over its lines, and the harp type and ratio drawn from them. A last test
 * sends one line of mixed elements through render_element and compares which operation each one
 * reached. Lines come from make_line, and each test builds its own song, so the tests share no
 * state and can run in any order.
 */
#include "model/song.h"

#include <gtest/gtest.h>

#include "lang/lang.h"
#include "model/element_dispatch.h"
#include "model/instruments.h"
#include "model/sheet_layout.h"

namespace tavri::model {
namespace {

// The comma fold moves each argument into its own heap object from left to right, so the line
// keeps the argument order. A braced list of unique_ptr would not compile here, because
// initializer lists copy their members.
template <class... Elements>
Line make_line(Elements... elements) {
    Line line;
    (line.push_back(std::make_unique<Elements>(std::move(elements))), ...);
    return line;
}

TEST(SongTest, MetadataStartsLocalisedAndInOrder) {
    const Song song("en_US");
    const auto& meta = song.get_meta();
    // Has to stop the test on failure: the loop below indexes labels, which holds four entries, by
    // the size of meta.
    ASSERT_EQ(meta.size(), 4U);
    const std::string_view labels[] = {"song_meta/title", "song_meta/artist",
                                       "song_meta/transcript", "song_meta/musical_key"};
    for (std::size_t i = 0; i < meta.size(); ++i) {
        EXPECT_EQ(meta[i].first, META_KEYS[i]);
        EXPECT_EQ(meta[i].second.label, lang::get_string(labels[i], "en_US") + ": ");
    }
    EXPECT_EQ(song.get_title(), lang::get_string("song_meta/untitled", "en_US"));
    EXPECT_EQ(meta[1].second.value, "");
    EXPECT_EQ(song.get_music_key(), "C");
}

TEST(SongTest, SetMetaSkipsAbsentAndBlankValues) {
    Song song("en_US");
    const std::string untitled = song.get_title();
    // A blank title leaves the untitled text in place, while "Me " is stored with its trailing
    // space: blankness is tested, but the kept value is not trimmed.
    song.set_meta({.title = "  ", .artist = "Me ", .transcript = std::nullopt, .song_key = "D"});
    EXPECT_EQ(song.get_title(), untitled);
    EXPECT_EQ(song.get_meta()[1].second.value, "Me ");
    EXPECT_EQ(song.get_meta()[2].second.value, "");
    EXPECT_EQ(song.get_meta()[3].second.value, "D");
    // Setting this key must not add a fifth entry to the metadata.
    song.set_meta_value("meta0", "ignored");
    EXPECT_EQ(song.get_meta().size(), 4U);
}

TEST(SongTest, AnyKeyTextIsKept) {
    EXPECT_EQ(Song("en_US").get_music_key(), "C");
    // An empty key passed to the constructor is kept, unlike a blank value in set_meta; "C" stands
    // only when the argument is left out.
    EXPECT_EQ(Song("en_US", "").get_music_key(), "");
}

TEST(SongTest, CountsAndLookups) {
    Song song("en_US");
    Harp broken;
    broken.set_is_broken();
    song.add_line(make_line(Harp{}, std::move(broken), Harp{}));
    song.add_line(Line{});
    song.add_line(make_line(Ruler("--")));

    // Three harps, an empty line and one ruler: the empty line is not counted, which leaves 2
    // lines, and the ruler counts as an instrument, which makes 3 + 1 = 4.
    EXPECT_EQ(song.get_num_lines(), 2U);
    EXPECT_EQ(song.get_num_instruments(), 4U);
    EXPECT_EQ(song.get_num_broken(), 1U);
    EXPECT_EQ(song.get_max_instruments_per_line(), 3U);
    // The ruler was added third but sits at index 1, so the empty line takes no index either.
    EXPECT_EQ(song.get_instrument(1, 0)->get_type(), "ruler");
    EXPECT_EQ(song.get_instrument(1, 1), nullptr);
    EXPECT_EQ(song.get_instrument(5, 0), nullptr);
    EXPECT_TRUE(song.get_line(9).empty());
    EXPECT_EQ(Song("en_US").get_max_instruments_per_line(), 0U);
}

TEST(SongTest, HarpTypeAndRatioComeFromFirstInstrumentLine) {
    Song lyrics_only("en_US");
    lyrics_only.add_line(make_line(Voice("la")));
    EXPECT_DOUBLE_EQ(lyrics_only.get_harp_aspect_ratio(), 1.0);
    EXPECT_EQ(lyrics_only.get_harp_type(), "harp");

    Song drums("en_US");
    drums.add_line(make_line(Voice("la")));
    drums.add_line(make_line(Drum{}));
    drums.add_line(make_line(Harp{}));
    // The lyric line is passed over and the drum line decides, although a harp follows. The ratio
    // 2.0 fits the drum's 4 columns over 2 rows; a harp's 5 over 3 would give about 1.67.
    EXPECT_DOUBLE_EQ(drums.get_harp_aspect_ratio(), 2.0);
    EXPECT_EQ(drums.get_harp_type(), "drum");
}

// Records which operation each element reached and passes an argument through.
struct Recorder {
    // Harps and drums both arrive here, so the type name in the result is what tells them apart.
    std::string render_harp(const Harp& harp, int arg) {
        return harp.get_type() + std::to_string(arg);
    }
    std::string render_voice(const Voice& voice, int arg) {
        return "voice:" + voice.get_lyric() + std::to_string(arg);
    }
    std::string render_ruler(const Ruler& ruler, int arg) {
        return "ruler:" + ruler.get_type() + std::to_string(arg);
    }
};

TEST(ElementDispatchTest, EachKindReachesItsOperation) {
    Recorder recorder;
    const Line line = make_line(Voice("la"), Layer("=="), Ruler("--"), Drum{}, Harp{});
    std::vector<std::string> drawn;
    for (const auto& element : line) {
        drawn.push_back(render_element(recorder, *element, 1));
    }
    // The layer reaches render_ruler and the drum reaches render_harp, each still reporting its
    // own type; the trailing 1 is the argument passed through.
    EXPECT_EQ(drawn, (std::vector<std::string>{"voice:la1", "ruler:layer1", "ruler:ruler1", "drum1",
                                               "harp1"}));
}

}  // namespace
}  // namespace tavri::model
