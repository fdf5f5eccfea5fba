/*
 * Checks the bundle from outside: the stem made from artist and title, the merging of metadata,
 * and the storing, replacing and selecting of renders. The stem tests go through bundle_with, so
 * cleaning and cutting are exercised on the joined "artist__title" text. Order is compared as well
 * as content, since both metadata and renders promise to keep it.
 */
#include "maker/song_bundle.h"

#include <gtest/gtest.h>

#include "maker/music_sheet_maker_error.h"

namespace tavri::maker {
namespace {

using model::RenderMode;
using render::ByteBuffer;
using render::RenderBuffers;
using render::TextBuffer;

// Title goes in before artist, the reverse of their order in the stem, so the lookup has to go by
// key.
SongBundle bundle_with(const std::string& artist, const std::string& title) {
    SongBundle bundle;
    bundle.set_meta_value("title", title);
    bundle.set_meta_value("artist", artist);
    return bundle;
}

TEST(SongBundleTest, FileNameStem) {
    struct Case {
        std::string artist;
        std::string title;
        std::string stem;
    };
    // In the row with "abcde___fghij_k", the blank after "e" gives one "_" and the separator two,
    // while the run of space, tab and newline before "k" gives a single "_". The row "#~*" and "?"
    // leaves only the separator, which counts as empty.
    const std::vector<Case> cases{
        {"Queen", "Bohemian Rhapsody?", "Queen__Bohemian_Rhapsody"},
        {"", "My Song", "__My_Song"},
        {"#~*", "?", ""},
        {" a\\b/c:d\"e ", "f`g<h>i|j \t\n k", "abcde___fghij_k"},
        {"Tr\xc3\xa8s", "\xe6\xad\x8c", "Tr\xc3\xa8s__\xe6\xad\x8c"},
        // Terminal escapes, a right-to-left override and a zero-width space leave no trace.
        {"A\xe2\x80\xae"
         "B",
         "\x1b]0;x\x07"
         "Evil\x1b[2J\xe2\x80\x8b",
         "AB__]0;xEvil[2J"},
        // Leading dots would hide the file.
        {"..hidden", "x", "hidden__x"},
        {" . .", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.artist + "|" + c.title);
        EXPECT_EQ(bundle_with(c.artist, c.title).get_sanitized_song_filename(), c.stem);
    }
}

// A missing artist gives no stem, unlike the blank artist above, which gives "__My_Song".
TEST(SongBundleTest, StemNeedsBothArtistAndTitle) {
    SongBundle bundle;
    bundle.set_meta_value("title", "Song");
    EXPECT_EQ(bundle.get_sanitized_song_filename(), "");
    EXPECT_EQ(SongBundle().get_sanitized_song_filename(), "");
}

TEST(SongBundleTest, LongStemIsCutTo127Characters) {
    const std::string stem = bundle_with("A", std::string(200, 'x')).get_sanitized_song_filename();
    // "A__" takes 3 of the 127 characters, leaving 124 for the title.
    EXPECT_EQ(stem, "A__" + std::string(124, 'x'));
}

TEST(SongBundleTest, LongStemOutsideAsciiStillFitsAFileName) {
    std::string title;
    for (int i = 0; i < 127; ++i) {
        title += "\xe6\xad\x8c";  // three bytes each
    }
    // Uncut, this would be 2 + 127 * 3 = 383 bytes, so the byte limit cuts it long before the
    // character limit does.
    const std::string stem = bundle_with("", title).get_sanitized_song_filename();
    // The stem is 236 bytes; with the 15 of the suffix and 2 for a page number that makes 253.
    EXPECT_LE(stem.size() + std::string_view("_tavriABC15.txt").size() + 2, 255U);
    EXPECT_EQ(stem.substr(0, 5), "__\xe6\xad\x8c");
    EXPECT_EQ((stem.size() - 2) % 3, 0U);  // no character cut in half
}

TEST(SongBundleTest, MetaMergesSongMetadataValues) {
    const model::SongMeta song_meta{{"title", {"Title: ", "T"}}, {"artist", {"Artist: ", "A"}}};
    SongBundle bundle;
    bundle.set_meta_value("artist", "old");
    bundle.set_meta_value("extra", "kept");
    bundle.set_meta(song_meta);
    // "artist" is overwritten in first place, "extra" is not in the song's metadata and survives,
    // and "title" is new and goes last. The labels are gone.
    const SongBundle::Meta expected{{"artist", "A"}, {"extra", "kept"}, {"title", "T"}};
    EXPECT_EQ(bundle.get_meta(), expected);
}

TEST(SongBundleTest, RendersKeepTheirOrderAndCount) {
    SongBundle bundle;
    // Naming RenderBuffer picks the overload for a single buffer; the next call passes a list.
    bundle.add_render(RenderMode::HTML, render::RenderBuffer{TextBuffer{"<html>"}});
    bundle.add_render(RenderMode::PNG, RenderBuffers{ByteBuffer{{1}}, ByteBuffer{{2}}});

    EXPECT_EQ(bundle.get_size(), (std::pair<std::size_t, std::size_t>{2, 3}));
    EXPECT_EQ(bundle.size(), 2U);
    EXPECT_EQ(bundle.debug_string(), "<SongBundle, 2 render modes, 3 buffers total>");

    // A new render of HTML replaces the old one in its place.
    bundle.add_render(RenderMode::HTML, RenderBuffers{TextBuffer{"a"}, TextBuffer{"b"}});
    ASSERT_EQ(bundle.get_renders().size(), 2U);
    EXPECT_EQ(bundle.get_renders()[0].first, RenderMode::HTML);
    EXPECT_EQ(bundle.get_renders()[0].second.size(), 2U);
    EXPECT_EQ(bundle.get_renders()[1].first, RenderMode::PNG);
    // HTML went from one buffer to two, so the total is 2 + 2 = 4 while the number of modes stays
    // 2.
    EXPECT_EQ(bundle.get_size(), (std::pair<std::size_t, std::size_t>{2, 4}));
}

TEST(SongBundleTest, SelectsRendersAndBuffersByMode) {
    SongBundle bundle;
    bundle.add_render(RenderMode::HTML, RenderBuffers{TextBuffer{"h"}});
    bundle.add_render(RenderMode::PNG, RenderBuffers{ByteBuffer{{1}}});
    bundle.add_render(RenderMode::MIDI, RenderBuffers{ByteBuffer{{2}}});

    const auto png = bundle.get_renders(RenderMode::PNG);
    ASSERT_EQ(png.size(), 1U);
    EXPECT_EQ(png[0].first, RenderMode::PNG);

    // Bundle order, not the order asked.
    const auto two = bundle.get_renders(std::vector{RenderMode::MIDI, RenderMode::HTML});
    ASSERT_EQ(two.size(), 2U);
    EXPECT_EQ(two[0].first, RenderMode::HTML);
    EXPECT_EQ(two[1].first, RenderMode::MIDI);

    // The type is spelled out because a bare {} could also initialise a RenderMode.
    EXPECT_EQ(bundle.get_renders(std::vector<RenderMode>{}).size(), 3U);
    EXPECT_EQ(bundle.get_buffers(RenderMode::HTML), (RenderBuffers{TextBuffer{"h"}}));
    // A mode that was not rendered gives an empty list, not an error.
    EXPECT_TRUE(bundle.get_buffers(RenderMode::SVG).empty());
}

TEST(SongBundleTest, ValueOutsideRenderModeIsRefused) {
    SongBundle bundle;
    // The error is caught by hand so that its text can be compared too.
    try {
        bundle.add_render(static_cast<RenderMode>(42), RenderBuffers{});
        FAIL() << "no error";
    } catch (const MusicSheetMakerError& error) {
        EXPECT_STREQ(error.what(), "42 passed to SongBundle is not a valid RenderMode");
    }
    // The refused call must leave nothing behind.
    EXPECT_EQ(bundle.size(), 0U);
}

}  // namespace
}  // namespace tavri::maker
