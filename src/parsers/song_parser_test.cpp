/*
 * Checks how song text becomes a Song, from cleaning and cutting a line, through reading notes in
 * a notation, key, shift and instrument, to metadata, warnings, key finding and notation guessing.
 * Parsed lines are turned into short strings by the two describe overloads, so that expected
 * results can be written as plain text in tables of cases. No parser is shared between tests, but
 * within a test one is often reused across cases, so a case must not depend on what an earlier one
 * left behind. Printed warnings are observed either with an OutputCapture around the parser's work
 * or through a message sink given to its constructor.
 */
#include "parsers/song_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "lang/lang.h"
#include "model/instruments.h"
#include "model/sheet_layout.h"
#include "notation/tavri_json.h"
#include "support/output.h"

namespace tavri::parsers {
namespace {

using model::InputMode;
using model::InstrumentType;
using ::testing::AllOf;
using ::testing::HasSubstr;

// Gives the parser a fixed locale, so results don't depend on the system's language and the
// constructor has no missing locale to report. No sink is passed, so warnings go to
// support::print, where an OutputCapture can see them.
SongParser make_parser(InputMode mode, Warnings warnings = Warnings::SILENT) {
    SongParser parser(mode, "en_US", warnings);
    return parser;
}

// A compact, readable form of a line: "harp broken *2 f1:(0,0) f2:(1,0) | voice'la' h1".
std::string describe(const model::LineElement& element) {
    // The visitor is how the concrete type behind a LineElement is reached: accept calls back the
    // matching visit method, which leaves its result in text. Each visit assigns text first and
    // appends afterwards.
    struct Describer final : model::LineElementVisitor {
        std::string text;
        void visit_harp(const model::Harp& harp) override {
            text = harp.get_type();
            text += harp.get_is_broken() ? " broken" : "";
            text += harp.get_is_silent() ? " silent" : "";
            // A repeat of 1 is left out, so "A1" and "A1*1" would look alike in an expected
            // string, while any other count shows, as " *2".
            text += harp.get_repeat() != 1 ? " *" + std::to_string(harp.get_repeat()) : "";
            // Frame numbers tell a single chord from a run: a lone chord is written as f0, the
            // chords of a run count from f1. A pause has no highlighted notes and therefore no
            // entry: "A1-." gives just "f1:(0,0)".
            for (const int frame : harp.get_highlighted_frames()) {
                text += " f" + std::to_string(frame) + ":";
                for (const auto coord : harp.get_highlighted_coords(frame)) {
                    text +=
                        "(" + std::to_string(coord.row) + "," + std::to_string(coord.column) + ")";
                }
            }
        }
        // The emphasis of a voice may be absent and is tested before it is dereferenced; a ruler's
        // emphasis is a plain string whose empty value means none.
        void visit_voice(const model::Voice& voice) override {
            text = "voice'" + voice.get_lyric() + "'" +
                   (voice.get_emphasis() ? " " + *voice.get_emphasis() : "");
        }
        void visit_ruler(const model::Ruler& ruler) override {
            // A ruler without a code prints empty parentheses, so a missing code and an empty one
            // cannot be told apart in the expected text.
            text = ruler.get_type() + "(" + ruler.get_code().value_or("") + ")'" +
                   ruler.get_text() + "'" +
                   (ruler.get_emphasis().empty() ? "" : " " + ruler.get_emphasis());
        }
    } describer;
    element.accept(describer);
    return describer.text;
}

// Joins the elements with " | " and gives an empty string for a line without elements, which is
// how the tables state that blank and metadata lines produce nothing.
std::string describe(const model::Line& line) {
    std::string text;
    for (const auto& element : line) {
        text += (text.empty() ? "" : " | ") + describe(*element);
    }
    return text;
}

TEST(SongParserTest, SanitizeLine) {
    struct Case {
        std::string line;
        std::string expected;
    };
    // A run of blanks shrinks to its last one: space then tab leaves a tab, tab then space leaves
    // a space. This matters because a space separates icons while a tab does not. Brackets need
    // not match in kind, as "(A1 B1]" shows, but an unclosed one stays, and so does a pair around
    // "C#4 E4" or one that opens with a blank. A script tag goes only when its ">" is there; its
    // content and other tags stay.
    const Case cases[] = {
        {"[A1 B1 C1]", "A1B1C1"},
        {"(A1 B1] [C1\tC2)", "A1B1 C1C2"},
        {"[C#4 E4]", "[C#4 E4]"},
        {"[ A1]", "[ A1]"},
        {"[A1 B1", "[A1 B1"},
        {"[你好 世界]", "你好世界"},
        {"A1 \tB1", "A1\tB1"},
        {"A1\t B1", "A1 B1"},
        {"  A1   B1  ", "A1 B1"},
        {"A1 <script>x</script> B1", "A1 x B1"},
        {"A1 < / SCRIPT src=a> B1", "A1 B1"},
        {"A1 <script", "A1 <script"},
        {"a <b> c", "a <b> c"},
        // Words keep their brackets: lyrics, headings, metadata, rules and layer marks.
        {"#$Title: A (B C)", "#$Title: A (B C)"},
        {"  #Oh (oh) [yeah] {now}!", "#Oh (oh) [yeah] {now}!"},
        {"##Verse (live)", "##Verse (live)"},
        {"--- Chorus (x2)", "--- Chorus (x2)"},
        {"__ [end]", "__ [end]"},
        {"== Layer (b)", "== Layer (b)"},
        {"A1 (B1 C1) #x", "A1 B1C1 #x"},
    };
    const SongParser parser = make_parser(InputMode::TAVRI);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parser.sanitize_line(c.line), c.expected);
    }
    // The treatment of brackets depends on the notation: the parser for recorded keys leaves both
    // the brackets and the space between the key names.
    EXPECT_EQ(make_parser(InputMode::TAVRIJSON).sanitize_line("[Key01 Key02]"), "[Key01 Key02]");
}

TEST(SongParserTest, SplitRepeat) {
    struct Case {
        std::string chord;
        RepeatSplit expected;
    };
    // Blanks around the count and a minus sign are accepted, and of two counts the first wins
    // while the rest is dropped. When no number can be read directly after the first "*", or it is
    // too large for a 32-bit int as 99999999999 is, the chord comes back whole with a count of 1,
    // its "*" included.
    const Case cases[] = {
        {"A1", {1, "A1"}},       {"A1*2", {2, "A1"}},   {"A1* 3 ", {3, "A1"}},
        {"A1*-2", {-2, "A1"}},   {"A1*2*3", {2, "A1"}}, {"A1*x", {1, "A1*x"}},
        {"A1**2", {1, "A1**2"}}, {"A1*", {1, "A1*"}},   {"A1*99999999999", {1, "A1*99999999999"}},
    };
    const SongParser parser = make_parser(InputMode::TAVRI);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chord);
        EXPECT_EQ(parser.split_repeat(c.chord), c.expected);
    }
}

TEST(SongParserTest, SplitChordUsesNotationNames) {
    using Notes = std::vector<std::string>;
    // Notes are found in either case but keep the case they were written in; lowering or raising
    // it is not part of the cut.
    EXPECT_EQ(make_parser(InputMode::TAVRI).split_chord("A1b2"), (Notes{"A1", "b2"}));
    EXPECT_EQ(make_parser(InputMode::TAVRI).split_chord("."), (Notes{"."}));
    // A chord that the name pattern does not cover to its end is returned in one piece rather than
    // losing the "X", so the leftover remains visible to whoever reads the notes.
    EXPECT_EQ(make_parser(InputMode::TAVRI).split_chord("A1X"), (Notes{"A1X"}));
    EXPECT_EQ(make_parser(InputMode::ENGLISH).split_chord("C#4E4"), (Notes{"C#4", "E4"}));
    // Layer digits of recorded keys are dropped.
    EXPECT_EQ(make_parser(InputMode::TAVRIJSON).split_chord("01Key0501Key06"),
              (Notes{"Key05", "Key06"}));
    // Another notation's parser can be passed in.
    const notation::TavriJson json;
    // The parser is passed as a plain pointer and only replaces the name pattern for this call, so
    // the same "1Key05" is cut by the rules of recorded keys although the SongParser itself is set
    // to another notation.
    EXPECT_EQ(make_parser(InputMode::TAVRI).split_chord("1Key05", &json), (Notes{"Key05"}));
}

TEST(SongParserTest, SplitLineCutsLyricsAndIcons) {
    using Pieces = std::vector<std::string>;
    const SongParser parser = make_parser(InputMode::TAVRI);
    EXPECT_EQ(parser.split_line("A1 B1-C1"), (Pieces{"A1", "B1-C1"}));
    // The first piece is what stands before the first "#", here nothing, so a lyric line begins
    // with an empty piece. Blanks inside pieces are kept at this stage: "a " and " " are only
    // trimmed later, when parse_line makes voices of them.
    EXPECT_EQ(parser.split_line("#a # #b"), (Pieces{"", "a ", " ", "b"}));
    // A single "#" within a word does not cut, so "\"#1\"", "'x'#y" and ":#z" stay together. A
    // double one cuts even without a blank before it, and its second "#" stays on the next piece,
    // where parse_line reads it as a heading mark.
    EXPECT_EQ(parser.split_line("#it's \"#1\" 'x'#y:#z##w"),
              (Pieces{"", "it's \"#1\" 'x'#y:#z", "#w"}));
    // A trailing delimiter yields an empty last piece, so the number of pieces is one more than
    // the number of delimiters.
    EXPECT_EQ(parser.split_icon("A1-B1-"), (Pieces{"A1", "B1", ""}));
}

TEST(SongParserTest, ParseLine) {
    struct Case {
        std::string line;
        std::string expected;
    };
    // An icon is marked broken as soon as one of its chords cannot be read, yet the readable
    // chords keep their place: "Z9-A1" still lights (0,0) in frame 2. A repeat on an earlier chord
    // is lost, so "A1*2-B1" plays once. A line of rule signs must start with two of them, which is
    // why "_-_" is read as notes and comes out broken, while "__-_" is a ruler with the code "__".
    // An empty lyric between two others is kept as an empty voice.
    const Case cases[] = {
        // Icons are cut at single spaces only.
        {"A1 B1", "harp f0:(0,0) | harp f0:(1,0)"},
        {"A1\tB1", "harp f0:(0,0)(1,0)"},
        {"A1  B1", "harp f0:(0,0) | harp f0:(1,0)"},
        {"a1C5", "harp f0:(0,0)(2,4)"},
        {"[A1 B1]", "harp f0:(0,0)(1,0)"},
        // Runs and pauses.
        {"A1-.", "harp f1:(0,0)"},
        {"A1-B1-C1", "harp f1:(0,0) f2:(1,0) f3:(2,0)"},
        {".", "harp silent"},
        {".-.", "harp silent"},
        {"Z9", "harp broken"},
        {"Z9-A1", "harp broken f2:(0,0)"},
        // The repeat count comes from the last chord.
        {"A1-B1*2", "harp *2 f1:(0,0) f2:(1,0)"},
        {"A1*2-B1", "harp f1:(0,0) f2:(1,0)"},
        {"A1*x", "harp broken"},
        // Rules and layer marks.
        {"--- Chorus", "ruler(--)'Chorus'"},
        {"#__", "ruler(__)''"},
        {"__-_ **Bridge**", "ruler(__)'Bridge' b"},
        {"_-_", "harp broken"},
        {"-- #Title#", "ruler(--)'Title'"},
        {"== Layer 2", "layer(==)'Layer 2'"},
        {"#====", "layer(==)''"},
        // Lyrics.
        {"#a # #b", "voice'a' | voice'' | voice'b'"},
        {"#Hello #world", "voice'Hello' | voice'world'"},
        {"##Verse", "voice'Verse' h1"},
        {"###Title", "voice'Title' h2"},
        {"#say:#yes", "voice'say:#yes'"},
        {"#say: #yes", "voice'say:' | voice'yes'"},
        {"#**loud** #*soft*", "voice'loud' b | voice'soft' i"},
        // Words keep their brackets, braces included.
        {"#Oh (oh) yeah! #{la} [la]", "voice'Oh (oh) yeah!' | voice'{la} [la]'"},
        {"##Verse (live)", "voice'Verse (live)' h1"},
        {"--- Chorus [x2]", "ruler(--)'Chorus [x2]'"},
        {"== (b) {c}", "layer(==)'(b) {c}'"},
        // Nothing.
        {"#$Title: x", ""},
        {" \t ", ""},
    };
    SongParser parser = make_parser(InputMode::TAVRI);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(describe(parser.parse_line(c.line)), c.expected);
    }
}

TEST(SongParserTest, ShiftMovesGridNotesAlongTheGrid) {
    SongParser parser = make_parser(InputMode::TAVRI);
    // The harp has rows of five keys, numbered from 0 along the grid. A1 is key 0, and a shift of
    // 7 makes it key 7, which is row 1, column 2.
    EXPECT_EQ(describe(parser.parse_line("A1", "C", 7)), "harp f0:(1,2)");
    // C5 is key 14, the last one, so a shift of 7 takes it to 21 and off the harp. The pause is
    // not shifted and stays a valid silent harp.
    EXPECT_EQ(describe(parser.parse_line("C5 .", "C", 7)), "harp broken | harp silent");
}

TEST(SongParserTest, DrumLinesMakeDrums) {
    SongParser parser = make_parser(InputMode::TAVRI);
    parser.set_instrument_type(InstrumentType::DRUM);
    // The drum has two rows of four keys. B4 is its last key, at (1,3); C1 asks for a third row
    // and A5 for a fifth column, so both are broken although the harp has these keys.
    EXPECT_EQ(describe(parser.parse_line("B4 C1 A5")), "drum f0:(1,3) | drum broken | drum broken");
}

TEST(SongParserTest, PitchNotationUsesKey) {
    SongParser parser = make_parser(InputMode::ENGLISH);
    // In D the keys run D, E, F#, G, A, B, C#, so C#2 is the seventh, number 6, at row 1, column
    // 1. C natural is not in that key and is broken.
    EXPECT_EQ(describe(parser.parse_line("C#2 C2", "D")), "harp f0:(1,1) | harp broken");
    // The shift counts steps of the scale, seven to an octave: -21 moves C4 down three octaves to
    // C1, the first key, and E4 to E1, the third.
    EXPECT_EQ(describe(parser.parse_line("C4E4", "C", -21)), "harp f0:(0,0)(0,2)");
    // Bracketed notes that are not words keep their brackets and are cut at the space; a
    // note is read from its start, so "E4]" still reads as E4.
    EXPECT_EQ(describe(parser.parse_line("[C#4 E4]", "C", -21)), "harp broken | harp f0:(0,2)");
    EXPECT_EQ(describe(parser.parse_line("[C4 E4]", "C", -21)), "harp f0:(0,0)(0,2)");
}

// A parser reads each distinct note once per song, key and shift: after a change of key, shift
// or instrument it reads the same notes as a new parser does.
TEST(SongParserTest, SameNotesInAnotherKeyShiftOrInstrumentAreReadAnew) {
    struct Step {
        const char* key;
        int shift;
        InstrumentType instrument;
    };
    // The line is chosen so that a stale reading would show: C2 belongs to the key of C but not of
    // D, F#2 to D but not to C, and C2 returns inside a chord.
    const std::string line = "C2 F#2 C2D2 G1-A1";
    SongParser reused = make_parser(InputMode::ENGLISH);
    // The first steps change one thing at a time, key, then shift, then instrument, so a failure
    // points at its cause. The last step goes back to the first setting, which must give the first
    // result again.
    for (const Step& step : std::vector<Step>{{"C", 0, InstrumentType::HARP},
                                              {"D", 0, InstrumentType::HARP},
                                              {"D", 7, InstrumentType::HARP},
                                              {"D", 7, InstrumentType::DRUM},
                                              {"C", 0, InstrumentType::HARP}}) {
        // The fresh parser has read nothing before, so its answer is the reference for the reused
        // one.
        SongParser fresh = make_parser(InputMode::ENGLISH);
        fresh.set_instrument_type(step.instrument);
        reused.set_instrument_type(step.instrument);
        EXPECT_EQ(describe(reused.parse_line(line, step.key, step.shift)),
                  describe(fresh.parse_line(line, step.key, step.shift)))
            << step.key << " shifted by " << step.shift;
    }
}

// With folding, a note in the key outside the instrument's keys moves by whole octaves onto
// the nearest keys of its name; notes outside the key are lost either way. English notes
// start the harp at C1 (C1 to C3) and the drum at C1 (C1 to C2).
TEST(SongParserTest, FoldingMovesNotesInTheKeyOntoTheInstrument) {
    struct Case {
        const char* note;
        InstrumentType instrument;
        const char* strict;
        const char* folded;
    };
    // The notes in the comments are the ones actually played. Folding stops at the first octave
    // that fits: E7 passes E3, which is key 16 on a harp that ends at 14, and lands on E2, key 9,
    // at (1,4). D2 is on the harp but one step above the drum's top C2, so there it becomes D1.
    const Case cases[] = {
        {"C1", InstrumentType::HARP, "harp f0:(0,0)", "harp f0:(0,0)"},
        {"C3", InstrumentType::HARP, "harp f0:(2,4)", "harp f0:(2,4)"},
        {"D3", InstrumentType::HARP, "harp broken", "harp f0:(1,3)"},  // D2
        {"B0", InstrumentType::HARP, "harp broken", "harp f0:(1,1)"},  // B1
        {"C0", InstrumentType::HARP, "harp broken", "harp f0:(0,0)"},  // C1
        {"E7", InstrumentType::HARP, "harp broken", "harp f0:(1,4)"},  // E3 would be off: E2
        {"C5", InstrumentType::HARP, "harp broken", "harp f0:(2,4)"},  // C3
        {"C#5", InstrumentType::HARP, "harp broken", "harp broken"},   // not in C
        {"C#1", InstrumentType::HARP, "harp broken", "harp broken"},
        {"C2", InstrumentType::DRUM, "drum f0:(1,3)", "drum f0:(1,3)"},
        {"D2", InstrumentType::DRUM, "drum broken", "drum f0:(0,1)"},  // D1
        {"B0", InstrumentType::DRUM, "drum broken", "drum f0:(1,2)"},  // B1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        for (const auto fit : {notation::RangeFit::STRICT, notation::RangeFit::FOLD}) {
            SongParser parser(InputMode::ENGLISH, "en_US");
            parser.set_instrument_type(c.instrument);
            parser.set_range_fit(fit);
            const bool folding = fit == notation::RangeFit::FOLD;
            // The explicit vector picks the parse_song that takes a SongInput; a bare string would
            // be taken by the overload for one text.
            const model::Song song = parser.parse_song(std::vector<std::string>{c.note}, "C");
            ASSERT_EQ(song.get_num_instruments(), 1U);
            EXPECT_EQ(describe(*song.get_lines().front().front()), folding ? c.folded : c.strict);
            // The two expected strings differ exactly for the notes that folding rescues, so the
            // comparison also tells the expected count. C#5 is broken both ways and must not be
            // counted as folded.
            const bool moved = std::string(c.strict) != c.folded;
            EXPECT_EQ(parser.get_note_error_counts().folded, folding && moved ? 1U : 0U);
        }
    }
    // Grid notes name keys, not pitches: nothing to fold.
    SongParser grid = make_parser(InputMode::TAVRI);
    grid.set_range_fit(notation::RangeFit::FOLD);
    EXPECT_EQ(describe(grid.parse_line("C6")), "harp broken");
}

// Folded notes are told once per song, with the lost ones when there are any.
TEST(SongParserTest, FoldedNotesAreTold) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string said;
    };
    // On the harp D3 and E3 move down an octave, while C1 fits and C#1 is lost. All four count as
    // written notes, hence "2 of 4". Without a folded note there is no such line, even though C#1
    // is still lost.
    const Case cases[] = {
        {"typed, folded only",
         {"C1 D3 E3 C#1"},
         "\ntavrimusic: warning: tune.txt: 2 of 4 notes moved by whole octaves into the harp's two "
         "octaves\n"},
        {"typed, nothing folded", {"C1 C#1"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string said;
        SongParser parser(InputMode::ENGLISH, "en_US", Warnings::SHOWN, [&](std::string_view text) {
            // Warnings are shown, so the lost C#1 is told as well; only the line about moved notes
            // is compared here.
            if (text.find("moved") != std::string_view::npos) {
                said += text;
            }
        });
        parser.set_range_fit(notation::RangeFit::FOLD);
        parser.set_song_name("tune.txt");
        static_cast<void>(parser.parse_song(c.lines, "C"));
        EXPECT_EQ(said, c.said);
    }
}

TEST(SongParserTest, NoteErrorsArePrintedUpToALimit) {
    SongParser parser = make_parser(InputMode::TAVRI, Warnings::SHOWN);
    support::OutputCapture capture;
    std::string line = "Z9";
    for (int i = 0; i < MAX_PRINTED_NOTE_ERRORS + 4; ++i) {
        line += " Z9";
    }
    const auto harps = parser.parse_line(line);
    // The limit is on printing, not on reading: each of the 35 unreadable icons still becomes a
    // harp.
    EXPECT_EQ(harps.size(), static_cast<std::size_t>(MAX_PRINTED_NOTE_ERRORS + 5));
    const std::string message = "tavrimusic: warning: Z9 is not a key of the instrument\n";
    std::string expected;
    for (int i = 0; i <= MAX_PRINTED_NOTE_ERRORS; ++i) {
        expected += message;
    }
    expected += "tavrimusic: warning: more notes that cannot be read are not listed (after 30)\n";
    EXPECT_EQ(capture.take(), expected);
    // Reaching the limit switches the parser's warnings off for good, and the getter shows it. A
    // bad note in a later line then prints nothing, not even a second closing line.
    EXPECT_TRUE(parser.get_silent_warnings());
    (void)parser.parse_line("Z9");
    EXPECT_EQ(capture.take(), "");
}

// A note that cannot be read is told in the player's language, with the song's name when it
// has one, and in words a player knows (no coordinates of the grid).
TEST(SongParserTest, NoteErrorsAreToldInThePlayersWords) {
    const struct {
        InputMode mode;
        const char* locale;
        const char* song_name;
        const char* line;
        const char* expected;
    } cases[] = {
        {InputMode::ENGLISH, "en_US", "", "?",
         "tavrimusic: warning: note ? cannot be read in this notation\n"},
        {InputMode::ENGLISH, "en_US", "tune.txt", "C9",
         "tavrimusic: warning: tune.txt: note C9 is outside the instrument's keys: another "
         "octave shift may keep it\n"},
        {InputMode::ENGLISH, "fr_FR", "air.txt", "?",
         "tavrimusic : avertissement : air.txt: la note ? ne peut pas être lue dans cette "
         "notation\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string told;
        // The lambda holds a reference to the string, which is declared before the parser and so
        // outlives it.
        SongParser parser(c.mode, c.locale, Warnings::SHOWN,
                          [&told](std::string_view text) { told += text; });
        parser.set_song_name(c.song_name);
        EXPECT_EQ(describe(parser.parse_line(c.line)), "harp broken");
        EXPECT_EQ(told, c.expected);
    }
}

TEST(SongParserTest, SilentParserPrintsNothing) {
    SongParser parser = make_parser(InputMode::TAVRI);
    support::OutputCapture capture;
    (void)parser.parse_line("Z9 Q7");
    EXPECT_EQ(capture.text(), "");
}

// Every warning of the parser and of the readers it uses reaches the sink it was given, and
// none is printed past it.
TEST(SongParserTest, WarningsGoToTheSinkGiven) {
    const struct {
        const char* label;
        std::function<void(const support::MessageSink&)> run;
        std::string expected_start;
    } cases[] = {
        {"no locale",
         [](const support::MessageSink& sink) {
             // Building the parser is all this case needs: the missing locale is reported by the
             // constructor, even when warnings are silent.
             const SongParser parser(InputMode::TAVRI, std::nullopt, Warnings::SILENT, sink);
         },
         "tavrimusic: warning: no language was given: "},
        {"note error",
         [](const support::MessageSink& sink) {
             SongParser parser(InputMode::ENGLISH, "en_US", Warnings::SHOWN, sink);
             (void)parser.parse_line("?");
         },
         "tavrimusic: warning: note ? cannot be read in this notation\n"},
        {"MIDI file",
         [](const support::MessageSink& sink) {
             SongParser parser(InputMode::MIDI, "en_US", Warnings::SHOWN, sink);
             (void)parser.parse_song(std::vector<std::string>{"MThd broken"}, "C");
         },
         "tavrimusic: error: the file is not a MIDI file that can be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string received;
        // Catches what is printed past the sink. It must exist before the case runs, and it has to
        // stay empty while the received text carries the warning.
        support::OutputCapture capture;
        c.run([&](std::string_view text) { received += text; });
        EXPECT_TRUE(received.starts_with(c.expected_start)) << received;
        EXPECT_EQ(capture.text(), "");
    }
}

TEST(SongParserTest, MetadataHeader) {
    SongParser parser = make_parser(InputMode::TAVRI);
    // The blank line does not end the header, but the first note line does, so the key label after
    // it neither sets the key, which stays empty, nor makes a line. That leaves one line with two
    // harps. The doubled colon after the artist's label is not part of the value.
    const std::vector<std::string> lines{
        "#$Title: My song", "#$Artist:: Someone", "", "#$Transcript: Me", "A1 B1", "#$Song key: D"};
    const model::Song song = parser.parse_song(lines, "C");
    EXPECT_TRUE(song.get_meta_changed());
    EXPECT_EQ(song.get_title(), "My song");
    EXPECT_EQ(song.get_meta()[1].second.value, "Someone");
    EXPECT_EQ(song.get_meta()[2].second.value, "Me");
    EXPECT_EQ(song.get_meta()[3].second.value, "");
    EXPECT_EQ(song.get_num_lines(), 1U);
    EXPECT_EQ(song.get_num_instruments(), 2U);
}

TEST(SongParserTest, MetadataValuesInOrder) {
    const SongParser parser = make_parser(InputMode::TAVRI);
    const model::Song song("en_US");
    const auto parsed = parser.parse_metadata(
        {"#$Title: A (B C)", "#$NoColon", "#$T: x", "#$K: D", "#$Extra: e", "A1", "#$Late: l"},
        song);
    EXPECT_TRUE(parsed.changed);
    const MetaValueList expected{{"title", "A (B C)"},
                                 {"artist", ""},
                                 {"transcript", "x"},
                                 {"song_key", "D"},
                                 {"meta0", "e"}};
    EXPECT_EQ(parsed.values, expected);

    const auto late = parser.parse_metadata({"A1", "#$Title: x"}, song);
    EXPECT_FALSE(late.changed);
    EXPECT_TRUE(late.values.empty());
}

// Known labels name their key in any order, any case and any of the four locales; the other
// lines fill, in order, the keys no line has taken.
TEST(SongParserTest, MetadataByLabel) {
    struct Case {
        std::string label;
        std::vector<std::string> header;
        MetaValueList expected;
    };
    // Labels claim their keys across the whole header before the other lines are placed. In the
    // case with the composer first, title and artist belong to later lines, so "Zed" goes to
    // transcript, "n" to song_key and "m" to meta0. The results keep the order of the lines, not
    // that of the keys.
    const std::vector<Case> cases{
        {"labels in reverse",
         {"#$Musical key: D", "#$Transcript: T", "#$Artist: Zed", "#$Title: Real"},
         {{"song_key", "D"}, {"transcript", "T"}, {"artist", "Zed"}, {"title", "Real"}}},
        {"any case, blanks around the label",
         {"#$ ORIGINAL ARTIST : Zed", "#$title: Real"},
         {{"artist", "Zed"}, {"title", "Real"}}},
        {"French",
         {"#$Artiste d'origine: Zed", "#$Transcription: T", "#$Titre: Réel"},
         {{"artist", "Zed"}, {"transcript", "T"}, {"title", "Réel"}}},
        {"French, upper case accent",
         {"#$TONALITÉ: D", "#$TITRE: Réel"},
         {{"song_key", "D"}, {"title", "Réel"}}},
        {"short labels of the song instructions",
         {"#$Người chép: T", "#$Artiste: Zed"},
         {{"transcript", "T"}, {"artist", "Zed"}}},
        {"Vietnamese short label in upper case", {"#$NGHỆ SĨ: Zed"}, {{"artist", "Zed"}}},
        {"Vietnamese",
         {"#$Người chép nhạc: T", "#$Nghệ sĩ gốc: Zed", "#$Tên bài: Bài"},
         {{"transcript", "T"}, {"artist", "Zed"}, {"title", "Bài"}}},
        {"Chinese",
         {"#$原作者: Zed", "#$标题: 歌", "#$调: D"},
         {{"artist", "Zed"}, {"title", "歌"}, {"song_key", "D"}}},
        {"unlabelled lines by position",
         {"#$Song name: A", "#$By: B", "#$NoColon", "#$Key: D", "#$Extra: e"},
         {{"title", "A"}, {"artist", "B"}, {"transcript", ""}, {"song_key", "D"}, {"meta0", "e"}}},
        {"unlabelled lines fill what labels leave free",
         {"#$Composer: Zed", "#$Title: Real", "#$Notes: n", "#$Artist: Ann", "#$More: m"},
         {{"transcript", "Zed"},
          {"title", "Real"},
          {"song_key", "n"},
          {"artist", "Ann"},
          {"meta0", "m"}}},
        {"unlabelled line before the title takes the artist",
         {"#$Composer: Zed", "#$Title: Real"},
         {{"artist", "Zed"}, {"title", "Real"}}},
        {"a repeated label counts as unlabelled",
         {"#$Title: A", "#$Title: B", "#$Original artist: C"},
         {{"title", "A"}, {"transcript", "B"}, {"artist", "C"}}},
        {"the value keeps later colons",
         {"#$Artist:: B", "#$Title: At 10:30"},
         {{"artist", "B"}, {"title", "At 10:30"}}},
    };
    const SongParser parser = make_parser(InputMode::TAVRI);
    const model::Song song("en_US");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto parsed = parser.parse_metadata(c.header, song);
        EXPECT_TRUE(parsed.changed);
        EXPECT_EQ(parsed.values, c.expected);
    }
}

TEST(SongParserTest, ArtistBeforeTitleReadsBackInPlace) {
    SongParser parser = make_parser(InputMode::TAVRI);
    const model::Song song = parser.parse_song({"#$Artist: Zed", "#$Title: Real", "A1"}, "C");
    // The song stores its metadata in its own fixed order, title before artist, whatever the order
    // of the header lines.
    EXPECT_EQ(song.get_title(), "Real");
    EXPECT_EQ(song.get_meta()[1].second.value, "Zed");
}

TEST(SongParserTest, ParseSongFromText) {
    SongParser parser = make_parser(InputMode::TAVRI);
    // Outer blanks, the carriage return and the empty line leave no trace, so three lines remain.
    // The shift here counts octaves, unlike parse_line's, which counts steps: 1 becomes 7 steps,
    // taking A1 from key 0 to 7 at (1,2) and B1 from 5 to 12 at (2,2).
    const model::Song song = parser.parse_song("  A1-B1 Z9\r\n\n#la #li\n--- End\n  ", "C", 1);
    ASSERT_EQ(song.get_num_lines(), 3U);
    EXPECT_EQ(describe(song.get_line(0)), "harp f1:(1,2) f2:(2,2) | harp broken");
    EXPECT_EQ(describe(song.get_line(1)), "voice'la' | voice'li'");
    EXPECT_EQ(describe(song.get_line(2)), "ruler(--)'End'");
    EXPECT_EQ(song.get_num_broken(), 1U);
    EXPECT_FALSE(song.get_meta_changed());
    EXPECT_EQ(song.get_music_key(), "C");
}

TEST(SongParserTest, ParseSongKeepsKeyInEnglish) {
    SongParser parser = make_parser(InputMode::DOREMI);
    const model::Song song = parser.parse_song(std::vector<std::string>{}, "re");
    // The key is given in the notation, "re", but the song stores the English name, so the rest of
    // the program need not know which notation was used.
    EXPECT_EQ(song.get_music_key(), "D");
    EXPECT_EQ(song.get_num_lines(), 0U);
}

TEST(SongParserTest, ForeignFormsNeedTheirReader) {
    for (const InputMode mode : {InputMode::TAVRIHTML, InputMode::MIDI, InputMode::TAVRIJSON}) {
        SCOPED_TRACE(model::member_name(mode));
        SongParser parser = make_parser(mode);
        // The throw is expected only for a notation whose reader is not available; with a reader
        // present, the text would be handed to it instead.
        if (find_song_importer(mode) == nullptr) {
            EXPECT_THROW((void)parser.parse_song("x", "C"), SongParserError);
        }
    }
}

TEST(SongParserTest, NotationsAreGuessedFromTheSongAsRead) {
    using Modes = std::vector<InputMode>;
    // The length is given because the header holds zero bytes: built from the literal alone, the
    // string would end after "MThd".
    const std::string midi_start("MThd\x00\x00\x00\x06", 8);
    const struct {
        const char* label;
        SongInput input;
        Modes expected;
    } cases[] = {
        {"no lines", SongInput(), {}},
        {"no bytes", SongInput::from_bytes(""), {}},
        {"text", SongInput({"C D E F G A B C"}), {InputMode::ENGLISH}},
        {"MIDI file", SongInput::from_bytes(midi_start), {InputMode::MIDI}},
        // Text that starts like a MIDI file is no MIDI file, and other bytes are read as text.
        {"MIDI header as text", SongInput({midi_start}), {}},
        {"bytes of notes",
         SongInput::from_bytes("A1 B2 C3 A1B2\nC5 B4 A3 C1 B5 A2 C2\n"),
         {InputMode::TAVRI}},
    };
    const MusicTheory detection = notation_detection("en_US");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(guess_notation(c.input, detection).likely, c.expected);
    }
}

TEST(SongParserTest, KeysAreFoundInTheNotation) {
    using Keys = std::vector<std::string>;
    EXPECT_EQ(make_parser(InputMode::DOREMI).find_key({"do re mi fa sol la si"}), (Keys{"do"}));
    // Grid notes name keys of the instrument and not pitches, so no musical key can be derived and
    // the result is absent rather than an empty list.
    EXPECT_EQ(make_parser(InputMode::TAVRI).find_key({"A1 B2 C3"}), std::nullopt);
    // A MIDI file without notes has no key.
    EXPECT_EQ(make_parser(InputMode::MIDI).find_key(SongInput::from_bytes("MThd...")),
              std::nullopt);
}

TEST(SongParserTest, DefaultKeyInNotation) {
    // This notation has no name of its own for C, so the result is the fallback; for the English
    // one "C" is the real name.
    EXPECT_EQ(make_parser(InputMode::TAVRI).get_default_key(), "C");
    EXPECT_EQ(make_parser(InputMode::ENGLISH).get_default_key(), "C");
    EXPECT_EQ(make_parser(InputMode::DOREMI).get_default_key(), "do");
    EXPECT_EQ(make_parser(InputMode::JIANPU).get_default_key(), "1");
}

TEST(SongParserTest, JianpuChangesPauseAndQuaverWithoutAWord) {
    // Reading a Jianpu song says nothing: the signs matter to readers of a Jianpu sheet.
    for (const Warnings warnings : {Warnings::SILENT, Warnings::SHOWN}) {
        // Set up before the parser, because the switch to the Jianpu signs happens during
        // construction and anything it said would be printed then.
        support::OutputCapture capture;
        const SongParser parser = make_parser(InputMode::JIANPU, warnings);
        EXPECT_EQ(parser.get_pause(), "0");
        EXPECT_EQ(parser.get_quaver_delimiter(), "^");
        EXPECT_EQ(capture.take(), "");
    }
    const std::vector<std::string> told = jianpu_sheet_warnings("en_US");
    // Stops the test on a wrong count, since the next lines index both texts.
    ASSERT_EQ(told.size(), 2U);
    EXPECT_THAT(told[0], AllOf(HasSubstr(" 0"), HasSubstr(" . ")));
    EXPECT_THAT(told[1], AllOf(HasSubstr(" ^ "), HasSubstr(" - ")));
}

TEST(SongParserTest, JianpuIconsUseItsDelimiters) {
    SongParser parser = make_parser(InputMode::JIANPU);
    // "^" joins the run, so the note is frame 1 and the pause "0" adds nothing. "-" does not cut
    // in this notation: "5-" stays a single chord, which cannot be played here.
    EXPECT_EQ(describe(parser.parse_line("1^0 5-")), "harp f1:(0,0) | harp broken");
}

TEST(SongParserTest, StandardDelimitersSuitEveryNotation) {
    // Goes through every member of the enum, so a notation added later is covered without touching
    // this test.
    for (const InputMode mode : model::all_members<InputMode>()) {
        SCOPED_TRACE(model::member_name(mode));
        support::OutputCapture capture;
        SongParser parser(mode, "en_US", Warnings::SHOWN);
        const std::string printed = capture.take();
        EXPECT_EQ(printed.find("***ERROR"), std::string::npos) << printed;
    }
}

}  // namespace
}  // namespace tavri::parsers
