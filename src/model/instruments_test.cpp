/*
 * Checks how voices read their markup, how harps and drums report their shape, state and grid, and
 * how a note follows its instrument. Lyrics go in through the Voice constructor or set_lyric and
 * keys through set_note, and the getters are then read back. The tables of cases set a
 * SCOPED_TRACE label, so a failure names its row.
 */
#include "model/instruments.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "model/note.h"

namespace tavri::model {
namespace {

TEST(VoiceTest, LyricMarkup) {
    struct Case {
        std::string_view text;
        std::string_view lyric;
        std::optional<std::string> emphasis;
    };
    // The uneven rows fix the star rules: two or more on both sides make "b", exactly one on both
    // sides makes "i", and "**x*" gets neither but still loses its stars. "a*b" shows that the
    // text stops at the first star after the opening run.
    const Case cases[] = {
        {"## Chorus", "Chorus", "h2"},
        {"  #Verse  ", "Verse", "h1"},
        {"# two  words", "two  words", "h1"},
        {"**bold** tail", "bold", "b"},
        {"*it*", "it", "i"},
        {"a*b", "a", std::nullopt},
        {"***x**", "x", "b"},
        {"**x*", "x", std::nullopt},
        {"plain words", "plain words", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Voice voice(c.text);
        EXPECT_EQ(voice.get_lyric(), c.lyric);
        EXPECT_EQ(voice.get_emphasis(), c.emphasis);
    }
}

// set_lyric replaces the emphasis only when the new text has markup of its own, so "b" keeps the
// "i" read from "*a*".
TEST(VoiceTest, UnmarkedLyricKeepsEarlierEmphasis) {
    Voice voice("*a*");
    voice.set_lyric("b");
    EXPECT_EQ(voice.get_lyric(), "b");
    EXPECT_EQ(voice.get_emphasis(), "i");
}

TEST(VoiceTest, StripsTagsOnRequest) {
    // "<>" survives because a tag needs a character between its brackets, and "<y" because no ">"
    // follows it.
    const Voice voice("<b>héllo</b> <> x<y");
    EXPECT_EQ(voice.get_lyric(), "<b>héllo</b> <> x<y");
    EXPECT_EQ(voice.get_lyric(true), "héllo <> x<y");
    EXPECT_EQ(voice.text_form(), "héllo <> x<y");
    // "é" takes two bytes in UTF-8, so a byte count would give 6 here.
    EXPECT_EQ(Voice("héllo").length(), 5U);
}

TEST(VoiceTest, LineElementAnswers) {
    const Voice voice("la");
    EXPECT_EQ(voice.get_type(), "voice");
    EXPECT_FALSE(voice.get_is_tonal());
    EXPECT_TRUE(voice.get_is_textual());
    EXPECT_FALSE(voice.get_is_decorative());
    EXPECT_EQ(voice.get_repeat(), 1);
    // Silence is a flag that starts out true, and giving a voice a lyric does not clear it.
    EXPECT_TRUE(voice.get_is_silent());
    EXPECT_FALSE(voice.get_is_broken());
}

TEST(HarpTest, ShapesAndMiddle) {
    struct Case {
        InstrumentType type;
        std::string_view name;
        Shape shape;
        double ratio;
        int middle_index;
    };
    // The middle index is half the key count, rounded down: 15 / 2 = 7 and 8 / 2 = 4.
    const Case cases[] = {
        {InstrumentType::HARP, "harp", {3, 5}, 5.0 / 3.0, 7},
        {InstrumentType::DRUM, "drum", {2, 4}, 2.0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto instrument = get_instrument(c.type);
        EXPECT_EQ(instrument->get_type(), c.name);
        EXPECT_EQ(instrument->get_shape(), c.shape);
        EXPECT_EQ(instrument->get_tavrigrid().get_shape(), c.shape);
        EXPECT_DOUBLE_EQ(instrument->get_aspect_ratio(), c.ratio);
        EXPECT_EQ(instrument->length(), c.shape.rows * c.shape.columns);
        EXPECT_EQ(instrument->get_middle_coord(), (Coord{1, 2}));
        EXPECT_EQ(instrument->get_middle_index(), c.middle_index);
        EXPECT_TRUE(instrument->get_is_tonal());
        EXPECT_FALSE(instrument->get_is_textual());
    }
}

// A highlighted key ends the dead state although the broken flag stays set, since both conditions
// are needed.
TEST(HarpTest, DeadOnlyWhenBrokenWithoutKeys) {
    Harp harp;
    EXPECT_FALSE(harp.get_is_dead());
    harp.set_is_broken();
    EXPECT_TRUE(harp.get_is_dead());
    harp.set_note({0, 0}, 0);
    EXPECT_FALSE(harp.get_is_dead());
}

TEST(HarpTest, GridOfOtherShapeIsRefused) {
    Harp harp;
    harp.set_note({0, 0}, 0);
    // Caught by hand rather than with EXPECT_THROW, so that the message with both shapes can be
    // compared too.
    try {
        harp.set_tavrigrid(Tavrigrid(Shape{2, 4}));
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "Tavrigrid shape (2, 4) is not equal to instrument shape (3, 5)");
    }
    // The key set before the refused call is still there, which shows that the old grid was kept.
    EXPECT_EQ(harp.get_num_highlighted(), 1);

    // A default Tavrigrid must have the harp's shape, or the set_tavrigrid call below would throw.
    Tavrigrid grid;
    grid.set_note({2, 4}, 1);
    harp.set_tavrigrid(grid);
    EXPECT_EQ(harp.get_highlighted_frames(Coord{2, 4}), (std::vector<int>{1}));
}

TEST(NoteTest, IndexAndFramesFollowInstrument) {
    Drum drum;
    drum.set_note({1, 3}, 1);
    drum.set_note({1, 3}, 2);
    Note note = drum.get_note_from_coord({1, 3});
    // Keys are numbered row by row from 0: row 1 of a 4-column drum gives 1 * 4 + 3 = 7.
    EXPECT_EQ(note.get_index(), 7);
    EXPECT_EQ(note.get_highlighted_frames(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(note.is_highlighted());

    // Moving the note changes which key it asks about: (0, 1) is index 1 and was never
    // highlighted. Without a coordinate there is no index, and the note counts as not highlighted.
    note.set_coord(Coord{0, 1});
    EXPECT_EQ(note.get_index(), 1);
    EXPECT_FALSE(note.is_highlighted());
    note.set_coord(std::nullopt);
    EXPECT_EQ(note.get_index(), std::nullopt);
    EXPECT_FALSE(note.is_highlighted());
}

}  // namespace
}  // namespace tavri::model
