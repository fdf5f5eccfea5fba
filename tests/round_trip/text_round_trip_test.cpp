/*
 * Checks the text notations written by AsciiSongRenderer, first against exact expected text and
 * then by reading the text back. Songs are built by hand from icon, broken and line_of, and render
 * turns them into a string. The exact tests compare either the whole text, header included, or
 * only the part that body cuts out. The read-back tests pass the text through SongParser and
 * compare grid text or metadata values with those of the song they began with.
 */
#include <gtest/gtest.h>

#include <map>

#include "lang/lang.h"
#include "model/instruments.h"
#include "model/sheet_layout.h"
#include "parsers/song_parser.h"
#include "render/song_renderer_error.h"
#include "render/text/ascii_song_renderer.h"

namespace tavri::render::text {
namespace {

using model::Coord;
using model::RenderMode;

// Coordinates count from zero, row first, so {0, 0} is A1 and {2, 4} is C5. Frame 0 holds a chord;
// frames from 1 up are the steps of a quick run, joined by dashes in the text.
struct Key {
    Coord coord;
    int frame;
};

// An empty key list makes a silent icon, written as ".".
template <class Instrument = model::Harp>
std::unique_ptr<model::LineElement> icon(const std::vector<Key>& keys, int repeat = 1) {
    auto instrument = std::make_unique<Instrument>();
    for (const auto& key : keys) {
        instrument->set_note(key.coord, key.frame);
    }
    instrument->set_is_silent(keys.empty());
    instrument->set_repeat(repeat);
    return instrument;
}

// A key is lit on purpose: the broken mark has to win over it, so that the icon is written as "X"
// and not as "A1".
std::unique_ptr<model::LineElement> broken(int repeat = 1) {
    auto harp = std::make_unique<model::Harp>();
    harp->set_note({0, 0}, 0);
    harp->set_is_silent(false);
    harp->set_is_broken();
    harp->set_repeat(repeat);
    return harp;
}

// Takes the elements by value and moves them in, since the move-only pointers could not be copied
// out of an initializer list.
template <class... Elements>
model::Line line_of(Elements... elements) {
    model::Line line;
    (line.push_back(std::move(elements)), ...);
    return line;
}

// The locale chooses the language of the header labels. std::get throws if the buffer is not text.
std::string render(model::Song& song, RenderMode mode, const std::string& locale = "en_US") {
    auto buffers = AsciiSongRenderer(locale).write_buffers(song, mode);
    EXPECT_TRUE(buffers.has_value());
    EXPECT_EQ(buffers->size(), 1U);
    return std::get<TextBuffer>(buffers->front()).text;
}

// The text after the header: the song lines.
std::string body(const std::string& text) {
    // Cuts at the first blank line, which in grid notation separates the metadata from the song.
    // Pitch notations put a blank line before their tonic and octave lines too, so for them those
    // lines remain in the result. Text without a blank line gives an empty string.
    const auto start = text.find("\n\n");
    return start == std::string::npos ? "" : text.substr(start + 2);
}

// The header of a song without metadata, in English. The key line stays empty even when the Song
// is constructed with a key, as the cases with "G" below show; it is filled from set_meta.
constexpr std::string_view HEADER =
    "#$Title: Untitled\n"
    "#$Original artist: \n"
    "#$Transcript: \n"
    "#$Musical key: \n";

constexpr std::string_view OCTAVE_LINE = "#$We assumed the first octave of the instrument was: 4\n";

// What pitch notations write after the metadata of a song in C.
std::string pitch_header(RenderMode mode) {
    // Grid text adds nothing, as its key names do not depend on pitch. English adds only a blank
    // line and the octave, because its note names are absolute. Numbers and syllables also name
    // the tonic they count from. A mode missing from the table makes at() throw.
    const std::map<RenderMode, std::string> tonic_lines{
        {RenderMode::TAVRIASCII, ""},
        {RenderMode::ENGLISHASCII, "\n"},
        {RenderMode::JIANPUASCII, "\n#$1=C\n"},
        {RenderMode::DOREMIASCII, "\n#$do=C\n"},
    };
    const std::string& tonic = tonic_lines.at(mode);
    return tonic.empty() ? tonic : tonic + std::string(OCTAVE_LINE);
}

// Keys count along the rows, five to a row, and climb the scale of C from C4. The chord {1, 1} and
// {2, 2} holds keys 6 and 12: key 6 is the seventh degree, B4 or "7", and key 12 is the sixth
// degree one octave up, A5 or "6+". It is given highest key first and must be written lowest
// first.
TEST(AsciiSongRendererTest, HarpLineInEveryNotation) {
    model::Song song("en_US");
    song.add_line(line_of(icon({{{0, 0}, 0}}), icon({{{2, 2}, 0}, {{1, 1}, 0}}),
                          icon({{{0, 0}, 1}, {{1, 0}, 2}}), icon({}), broken(2)));
    const std::vector<std::pair<RenderMode, std::string>> cases{
        {RenderMode::TAVRIASCII, "A1 B2C3 A1-B1 . X*2"},
        {RenderMode::ENGLISHASCII, "C4 B4A5 C4-A4 . X*2"},
        {RenderMode::DOREMIASCII, "do4 si4la5 do4-la4 . X*2"},
        {RenderMode::JIANPUASCII, "1 76+ 1-6 . X*2"},
    };
    for (const auto& [mode, line] : cases) {
        SCOPED_TRACE(model::member_name(mode));
        EXPECT_EQ(render(song, mode), std::string(HEADER) + pitch_header(mode) + "\n" + line);
    }
}

// Nothing follows the header, not even the blank line that otherwise precedes the first song line.
// Fields without a value keep their label, and the pitch notations still add their own lines.
TEST(AsciiSongRendererTest, SongWithoutLinesIsTheHeaderAlone) {
    model::Song song("en_US");
    song.set_meta(
        {.title = "Song", .artist = "Me", .transcript = std::nullopt, .song_key = std::nullopt});
    EXPECT_EQ(render(song, RenderMode::TAVRIASCII),
              "#$Title: Song\n#$Original artist: Me\n#$Transcript: \n#$Musical key: \n");
    EXPECT_EQ(render(song, RenderMode::JIANPUASCII),
              "#$Title: Song\n#$Original artist: Me\n#$Transcript: \n#$Musical key: \n" +
                  pitch_header(RenderMode::JIANPUASCII));
}

// English writes the pitches of the song's key; numbers and syllables stay degrees of the key,
// whose tonic the header names. Only a key that is no pitch name is replaced by C, with a
// caution.
TEST(AsciiSongRendererTest, PitchNotationsFollowTheSongKey) {
    struct Case {
        std::string key;
        RenderMode mode;
        std::string header;  // after the metadata lines
        std::string line;
    };
    const std::string caution =
        "\n#$CAUTION: Conversion to a text file with a song key different from C (do, 1) is not "
        "supported yet. We assumed it was C.\n" +
        std::string(OCTAVE_LINE);
    // The part after the metadata for English in a usable key: no tonic line, only the octave.
    const std::string octave = "\n" + std::string(OCTAVE_LINE);
    // Octave numbers change at C, not at the tonic, so in G the scale runs G4 A4 B4 C5. A key
    // given with a flat is spelled with flats and one with a sharp with sharps: Eb and D# sound
    // alike but are written differently. Lower case "g" counts as G, while "H" and the empty key
    // fall back to C.
    const std::vector<Case> cases{
        {"G", RenderMode::ENGLISHASCII, octave, "G4 A4B4C5D5E5F#5G5 B5-F#6 C6*2"},
        {"g", RenderMode::ENGLISHASCII, octave, "G4 A4B4C5D5E5F#5G5 B5-F#6 C6*2"},
        {"F", RenderMode::ENGLISHASCII, octave, "F4 G4A4Bb4C5D5E5F5 A5-E6 Bb5*2"},
        {"Eb", RenderMode::ENGLISHASCII, octave, "Eb4 F4G4Ab4Bb4C5D5Eb5 G5-D6 Ab5*2"},
        {"D#", RenderMode::ENGLISHASCII, octave, "D#4 F4G4G#4A#4C5D5D#5 G5-D6 G#5*2"},
        {"B", RenderMode::ENGLISHASCII, octave, "B4 C#5D#5E5F#5G#5A#5B5 D#6-A#6 E6*2"},
        {"G", RenderMode::JIANPUASCII, "\n#$1=G\n" + std::string(OCTAVE_LINE),
         "1 2345671+ 3+-7+ 4+*2"},
        {"Eb", RenderMode::DOREMIASCII, "\n#$do=Eb\n" + std::string(OCTAVE_LINE),
         "do4 re4mi4fa4sol4la4si4do5 mi5-si5 fa5*2"},
        {"H", RenderMode::ENGLISHASCII, caution, "C4 D4E4F4G4A4B4C5 E5-B5 F5*2"},
        {"", RenderMode::JIANPUASCII, caution, "1 2345671+ 3+-7+ 4+*2"},
        {"G", RenderMode::TAVRIASCII, "", "A1 A2A3A4A5B1B2B3 B5-C4 C1*2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " " + std::string(model::member_name(c.mode)));
        model::Song song("en_US", c.key);
        std::vector<Key> octave_of_keys;
        // The seven keys after A1, in one chord: index 1 is {0, 1} or A2, index 5 wraps to {1, 0}
        // or B1, and index 7 is {1, 2} or B3. Together with A1 they cover a full octave, so each
        // degree of the scale is checked once and the tonic twice.
        for (int index = 1; index <= 7; ++index) {
            octave_of_keys.push_back({{index / 5, index % 5}, 0});
        }
        // The run holds keys 9 and 13 and the repeated icon key 10, which in G are B5, F#6 and C6.
        song.add_line(line_of(icon({{{0, 0}, 0}}), icon(octave_of_keys),
                              icon({{{1, 4}, 1}, {{2, 3}, 2}}), icon({{{2, 0}, 0}}, 2)));
        EXPECT_EQ(render(song, c.mode), std::string(HEADER) + c.header + "\n" + c.line);
    }
}

TEST(AsciiSongRendererTest, LinesOfEveryKind) {
    model::Song song("en_US");
    auto chorus = std::make_unique<model::Voice>("## Chorus");
    auto bold = std::make_unique<model::Voice>("**loud**");
    song.add_line(
        line_of(std::move(chorus), std::move(bold), std::make_unique<model::Voice>("*soft*")));
    auto rule = std::make_unique<model::Ruler>("--");
    rule->set_text("**Verse**");
    song.add_line(line_of(std::move(rule)));
    song.add_line(line_of(std::make_unique<model::Ruler>("__")));
    song.add_line(line_of(std::make_unique<model::Layer>("==")));
    // A chord typed out of order, and a run whose second chord is a rest.
    song.add_line(line_of(icon({{{1, 1}, 0}, {{0, 1}, 0}}), icon({{{0, 0}, 1}, {{0, 2}, 3}}, 3)));

    // A lyric gets one "#" in front of its own marks, so "## Chorus" becomes "### Chorus", and
    // lyrics on one line are parted by spaces. The chord comes out in key order. The run lights
    // frames 1 and 3 only, and the empty frame 2 leaves no trace: it is written "A1-A3".
    EXPECT_EQ(body(render(song, RenderMode::TAVRIASCII)),
              "### Chorus #**loud** #*soft*\n"
              "--**Verse**\n"
              "__\n"
              "==\n"
              "A2B2 A1-A3*3");
}

// A drum row has four keys, so {1, 0} is key 4, the fifth degree (G4), and {1, 3} is key 7, the
// octave (C5). Counted in rows of five, as on the harp, {1, 0} would come out as A4.
TEST(AsciiSongRendererTest, DrumKeysAreNamedOnTheDrumGrid) {
    model::Song song("en_US");
    song.add_line(line_of(icon<model::Drum>({{{1, 0}, 0}}), icon<model::Drum>({{{1, 3}, 0}})));
    const std::vector<std::pair<RenderMode, std::string>> cases{
        {RenderMode::TAVRIASCII, "B1 B4"},
        {RenderMode::ENGLISHASCII, "G4 C5"},
        {RenderMode::JIANPUASCII, "5 1+"},
    };
    for (const auto& [mode, line] : cases) {
        SCOPED_TRACE(model::member_name(mode));
        // Compares the last line only, as body leaves the tonic and octave lines of pitch
        // notations in place. When the text holds no line break, rfind gives npos, which plus 1
        // wraps to 0, so the whole text is taken.
        EXPECT_EQ(body(render(song, mode)).substr(body(render(song, mode)).rfind('\n') + 1), line);
    }
}

// Text written in a notation reads back as the same keys: render, parse the text in the
// matching notation, and compare the grid transcriptions. English is read in the song's key;
// syllables, which name degrees, in their own first degree.
TEST(AsciiSongRendererTest, TextReadsBackAsTheSameKeys) {
    struct Case {
        RenderMode render_mode;
        model::InputMode input_mode;
        std::optional<std::string> reading_key;  // the song's key when absent
        int octave_shift;  // pitch texts start at octave 4, reading starts at octave 1
    };
    // The shift of -3 brings the written octave 4 down to the parser's octave 1, so that C4 in a
    // song in C lands on A1 again. Syllables are read from "do" whatever the song's key, since
    // "do4" is the first key in each of them.
    const std::vector<Case> cases{
        {RenderMode::TAVRIASCII, model::InputMode::TAVRI, "C", 0},
        {RenderMode::ENGLISHASCII, model::InputMode::ENGLISH, std::nullopt, -3},
        {RenderMode::DOREMIASCII, model::InputMode::DOREMI, "do", -3},
    };
    for (const auto& [type, song_key] : std::vector<std::pair<model::InstrumentType, std::string>>{
             {model::InstrumentType::HARP, "C"},
             {model::InstrumentType::HARP, "G"},
             {model::InstrumentType::HARP, "Eb"},
             {model::InstrumentType::DRUM, "C"},
             {model::InstrumentType::DRUM, "A"}}) {
        model::Song song("en_US", song_key);
        if (type == model::InstrumentType::HARP) {
            // The chord joins the lowest and the highest harp key, so a reading that is an octave
            // off cannot fit on the grid. The repeated run and the rest check that timing marks
            // survive as well.
            song.add_line(line_of(icon({{{0, 0}, 0}, {{2, 4}, 0}}),
                                  icon({{{1, 3}, 1}, {{2, 1}, 2}}, 2), icon({})));
        } else {
            song.add_line(line_of(icon<model::Drum>({{{1, 0}, 0}, {{0, 3}, 0}}),
                                  icon<model::Drum>({{{1, 3}, 1}, {{0, 1}, 2}}),
                                  icon<model::Drum>({})));
        }
        // Grid text serves as the common measure: it names keys by position, so the same keys give
        // the same text whatever the song's key.
        const std::string expected = body(render(song, RenderMode::TAVRIASCII));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(model::get_type(type)) + " in " + song_key + " " +
                         std::string(model::member_name(c.render_mode)));
            parsers::SongParser parser(c.input_mode, "en_US");
            parser.set_instrument_type(type);
            // The text is read in the song's own key unless the case fixes one.
            model::Song read = parser.parse_song(render(song, c.render_mode),
                                                 c.reading_key.value_or(song_key), c.octave_shift);
            EXPECT_EQ(body(render(read, RenderMode::TAVRIASCII)), expected);
        }
    }
}

// The metadata header reads back whatever the language it was written in and whatever the
// notation adds after it (the first degree, the octave, a caution), read by a parser of
// another locale.
TEST(AsciiSongRendererTest, MetadataReadsBackInEveryLocale) {
    const std::vector<std::pair<RenderMode, model::InputMode>> modes{
        {RenderMode::TAVRIASCII, model::InputMode::TAVRI},
        {RenderMode::ENGLISHASCII, model::InputMode::ENGLISH},
        {RenderMode::JIANPUASCII, model::InputMode::JIANPU},
        {RenderMode::DOREMIASCII, model::InputMode::DOREMI},
    };
    for (const std::string& locale : lang::locales()) {
        // "G" is a pitch name and "H" is not, so the second makes the pitch notations add their
        // caution, which the parser must not take for metadata.
        for (const std::string music_key : {"G", "H"}) {
            model::Song song(locale, music_key);
            // The title holds an accented letter and a colon followed by a space, so splitting a
            // header line at any colon but the first would damage it.
            song.set_meta(
                {.title = "Réel: 2", .artist = "Zed", .transcript = "Ann", .song_key = music_key});
            song.add_line(line_of(icon({{{0, 0}, 0}})));
            for (const auto& [render_mode, input_mode] : modes) {
                SCOPED_TRACE(locale + " " + music_key + " " +
                             std::string(model::member_name(render_mode)));
                // Always differs from the writing locale: English headers are read by a French
                // parser and all others by an English one.
                const std::string reader = locale == "en_US" ? "fr_FR" : "en_US";
                parsers::SongParser parser(input_mode, reader);
                // The notes are not compared here, so the notation's default key will do; the
                // song's own key may be "H", which names no pitch.
                const model::Song read =
                    parser.parse_song(render(song, render_mode, locale), parser.get_default_key());
                // Only the values are collected, because the labels depend on the language. They
                // are compared in the order title, artist, transcript, key.
                std::vector<std::string> values;
                for (const auto& [key, entry] : read.get_meta()) {
                    values.push_back(entry.value);
                }
                EXPECT_EQ(values, (std::vector<std::string>{"Réel: 2", "Zed", "Ann", music_key}));
                EXPECT_TRUE(read.get_meta_changed());
            }
        }
    }
}

// A mode that is not a text notation must throw, not return an empty result.
TEST(AsciiSongRendererTest, NonTextModeIsRefused) {
    model::Song song("en_US");
    EXPECT_THROW((void)AsciiSongRenderer("en_US").write_buffers(song, RenderMode::HTML),
                 SongRendererError);
}

}  // namespace
}  // namespace tavri::render::text
