/*
 * Drives MusicSheetMaker with scripted answers instead of a person and checks the questions it
 * asks, the song it parses and the files it writes. Some tests run the whole song dialogue through
 * the fixture's helper, which sends the song query, lets the maker execute it and reads a bundle
 * or a refusal from the reply. Others call a single step of the maker and look at the value and
 * the query it hands back, where a null query means nothing was asked. The scripted front end
 * joins both kinds: an unexpected question throws, so a script also states which questions may
 * come up.
 */
#include "maker/music_sheet_maker.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "dialogue/errors.h"
#include "dialogue/reply.h"
#include "maker/music_sheet_maker_error.h"
#include "maker/song_bundle_payload.h"
#include "model/testing/run_context.h"
#include "parsers/song_parser.h"
#include "support/midi_file.h"
#include "support/output.h"
#include "support/testing/temp_dir.h"

namespace tavri::maker {
namespace {

namespace fs = std::filesystem;
using dialogue::QueryPtr;
using dialogue::Value;
using model::RenderMode;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A front end that answers each question from a script of answers per query name, and keeps
// the names of the questions it was asked. A question without a scripted answer, or an answer
// the question rejects, fails the test.
class ScriptedPuppet : public dialogue::Puppet {
public:
    using Script = std::map<std::string, std::deque<std::string>>;

    // The communicator is given a reference to this puppet while the puppet is still being built.
    // It is declared last, so the name and the script already exist by then.
    ScriptedPuppet(std::string name, Script script)
        : m_name(std::move(name)), m_script(std::move(script)), m_communicator(*this, "en_US") {}

    [[nodiscard]] std::string get_name() const override { return m_name; }
    [[nodiscard]] std::string get_locale() const override { return "en_US"; }
    [[nodiscard]] dialogue::Communicator& communicator() override { return m_communicator; }

    // Counts repeats as well as first askings, so a test can tell a question that was put again
    // from one that was put once.
    [[nodiscard]] long count(std::string_view name) const {
        return std::ranges::count(asked, name);
    }
    [[nodiscard]] bool was_asked(std::string_view name) const { return count(name) > 0; }

    // A person typing, who could answer a question again differently.
    [[nodiscard]] bool can_answer_again(const dialogue::Query& /*query*/) const override {
        return typing;
    }

    // Off unless a test sets it, which makes the answers count as written in advance: the maker is
    // then told that asking again would bring nothing new.
    bool typing = false;
    // Grows in step with the list of queries below, so an index found by name here also picks the
    // matching query there. Notices that expect no reply are recorded too, which is why tests can
    // look for discord_ad or few_errors.
    std::vector<std::string> asked;
    std::vector<QueryPtr> queries;

protected:
    // An absent list counts as an empty one. The queries are answered in the order given, and the
    // first one without a usable answer throws, leaving the rest unanswered.
    void do_execute_queries(const std::optional<std::vector<QueryPtr>>& pending) override {
        for (const QueryPtr& query : pending.value_or(std::vector<QueryPtr>{})) {
            asked.push_back(query->get_name());
            queries.push_back(query);
            // A notice still gets a reply, but takes nothing from the script. Scripts therefore
            // need no entry for it.
            if (!query->get_expect_reply()) {
                static_cast<void>(query->reply_to(Value("ok")));
                continue;
            }
            // The lookup adds an empty queue for an unknown name, so a question that was never
            // scripted and one whose answers have run out end in the same error.
            std::deque<std::string>& answers = m_script[query->get_name()];
            if (answers.empty()) {
                throw std::runtime_error(
                    fmt::format("no answer scripted for '{}'", query->get_name()));
            }
            // Copied before the pop, which destroys the element that front() refers to; the text
            // is needed afterwards for the reply and for the error message.
            const std::string answer = answers.front();
            answers.pop_front();
            // Throwing here, rather than leaving the query invalid, stops a bad answer from being
            // followed by a second attempt that would use up the next scripted one.
            if (query->reply_to(Value(answer))->get_validity() != true) {
                throw std::runtime_error(
                    fmt::format("'{}' rejected the answer '{}'", query->get_name(), answer));
            }
        }
    }

private:
    std::string m_name;
    Script m_script;
    dialogue::Communicator m_communicator;
};

// Answers that make a whole dialogue run through for a song in the grid notation.
ScriptedPuppet::Script grid_song_script(std::deque<std::string> notes_file) {
    // An empty string stands for pressing Enter. There are no answers for notes, file or
    // keep_meta, so a test whose dialogue reaches those questions has to add them; answers left
    // over at the end do no harm.
    return {{"instrument_type", {"harp"}},    {"notes_file", std::move(notes_file)},
            {"musical_notation", {"tavri"}},  {"recommended_key", {""}},
            {"render_modes", {"tavriascii"}}, {"song_title", {"Song"}},
            {"original_artist", {"Artist"}},  {"transcript_writer", {""}}};
}

// Gives each test its own temporary folder, captured output and the shipped run context.
// GoogleTest builds a new fixture object per test, so songs written by one test are not seen by
// another, though the cases looped over inside one test do share the folder.
class MusicSheetMakerTest : public ::testing::Test {
protected:
    // Creates the input folder but not the output folder, because the chat bot test takes the
    // absence of "out" as proof that nothing was written.
    MusicSheetMakerTest() { fs::create_directories(m_root / "in"); }

    // Tests that loop over cases call this once per case, so that questions and answers remembered
    // by one maker cannot affect the next case.
    [[nodiscard]] MusicSheetMaker make_maker() {
        return MusicSheetMaker(m_context, {.locale = "en_US",
                                           .application_root = m_root.path(),
                                           .song_in_dir = m_root / "in",
                                           .song_out_dir = m_root / "out",
                                           .tavrijson_url_api = std::nullopt});
    }

    void write_song(const std::string& name, const std::string& text) const {
        m_root.write(fs::path("in") / name, text);
    }

    // The song dialogue as the front end starts it: the bundle, absent after a "no".
    static std::optional<SongBundle> create_song(MusicSheetMaker& maker,
                                                 ScriptedPuppet& front_end) {
        // Sending the query does not run the dialogue; executing it does, and the reply can be
        // read once that call returns. The refusal has to be checked first, since the cast below
        // throws std::bad_cast for a payload that is not a song bundle.
        const QueryPtr query = front_end.communicator().send_stock_query("create_song", maker);
        maker.execute_queries(query);
        if (const SongDeclinedPayload* declined = declined_answer(query)) {
            EXPECT_EQ(declined->explanation(), "Execution aborted by the player.");
            return std::nullopt;
        }
        const auto& payload =
            dynamic_cast<const SongBundlePayload&>(*query->get_reply()->get_result().as_payload());
        return payload.bundle();
    }

    const model::RunContext m_context = model::testing::shipped_run_context();
    support::testing::TempDir m_root{"tavri_maker_test_"};
    support::OutputCapture m_output;
};

// A song parsed in the grid notation, for the steps that look at the maker's song.
model::Song grid_song(const std::vector<std::string>& lines) {
    // The lines are parsed without any dialogue, so a test can hand the maker a song with a known
    // number of broken notes.
    parsers::SongParser parser(model::InputMode::TAVRI, "en_US");
    return parser.parse_song(lines, "C");
}

// The answer to notes_file names no file, so it is taken as the first line of notes. With "B2 C3"
// and "A5" after it the song has 2 + 2 + 1 = 5 instruments, and the empty third answer to notes
// ends the typing without adding to it.
TEST_F(MusicSheetMakerTest, TypedNotesEndWithAnEmptyLine) {
    MusicSheetMaker maker = make_maker();
    ScriptedPuppet::Script script = grid_song_script({"A1 B1"});
    script["notes"] = {"B2 C3", "A5", ""};
    ScriptedPuppet console("command_line", script);

    // A declined song would make value() throw, so the test fails here rather than at a later
    // check.
    const SongBundle bundle = create_song(maker, console).value();

    EXPECT_EQ(console.count("notes_file"), 1);
    EXPECT_EQ(console.count("notes"), 3);
    ASSERT_TRUE(maker.get_song());
    EXPECT_EQ(maker.get_song()->get_num_instruments(), 5U);
    // The grid notation has no key and no octaves.
    EXPECT_TRUE(console.was_asked("recommended_key"));
    // An octave question would also throw inside the puppet, as the script has no answer for it.
    EXPECT_FALSE(console.was_asked("octave_shift"));
    // Text outputs bring no question about platform, page shape or tempo.
    for (const char* name : {"game_platform", "gamepad_layout", "aspect_ratio", "song_bpm"}) {
        EXPECT_FALSE(console.was_asked(name)) << name;
    }
    EXPECT_EQ(console.asked.back(), "discord_ad");
    EXPECT_EQ(bundle.size(), 1U);
    // The file name is the artist, two underscores and the title, with no number when a single
    // file is written.
    EXPECT_TRUE(fs::is_regular_file(
        m_root / "out" /
        fmt::format("Artist__Song{}", model::get_extension(RenderMode::TAVRIASCII))));
}

// An exact name and one with two letters swapped both open the file without a further question. A
// name that resembles nothing leads to the file question, whose answer then opens it. All three
// cases must end with the same three-note song and the same message.
TEST_F(MusicSheetMakerTest, SongFilesAreFoundByNameEvenMisspelt) {
    write_song("my song.txt", "A1 B1 C1\n");
    const struct {
        std::deque<std::string> notes_file;
        std::deque<std::string> file;
        bool asks_file;
    } cases[] = {
        {{"my song.txt"}, {}, false},
        {{"my sogn.txt"}, {}, false},
        {{"nothing like it.txt"}, {"my song.txt"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notes_file.front());
        MusicSheetMaker maker = make_maker();
        ScriptedPuppet::Script script = grid_song_script(c.notes_file);
        script["file"] = c.file;
        ScriptedPuppet console("command_line", script);

        static_cast<void>(create_song(maker, console));

        EXPECT_EQ(console.was_asked("file"), c.asks_file);
        EXPECT_FALSE(console.was_asked("notes"));
        EXPECT_EQ(maker.get_song()->get_num_instruments(), 3U);
        EXPECT_THAT(m_output.take(),
                    HasSubstr(fmt::format("(Opened the song file {})",
                                          (m_root / "in" / "my song.txt").string())));
        // The question about a missing file replaces the first one in the maker's memory.
        EXPECT_EQ(maker.communicator().memory().has_query("notes_file"), !c.asks_file);
    }
}

// Messages name a song after its file as the user gave it, or after its title when it was
// typed: never after another answer, whatever the questions asked last.
TEST_F(MusicSheetMakerTest, MessagesNameTheSongByItsFileElseItsTitle) {
    // The Jianpu output is chosen because rendering it produces a message that starts with the
    // song's name. The typed case needs the empty answer to notes to finish its single line; the
    // file case leaves that answer unused. "Artist" is the wrong name to guard against, being
    // another answer given in the same dialogue.
    write_song("tune.txt", "A1 B1 C1\n");
    const struct {
        std::deque<std::string> notes_file;
        const char* named;
    } cases[] = {
        {{"tune.txt"}, "tune.txt: "},
        {{"A1 B1"}, "Song: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        MusicSheetMaker maker = make_maker();
        ScriptedPuppet::Script script = grid_song_script(c.notes_file);
        script["render_modes"] = {"jianpuascii"};
        script["notes"] = {""};
        ScriptedPuppet console("command_line", script);

        static_cast<void>(create_song(maker, console));

        const std::string output = m_output.take();
        EXPECT_THAT(output, HasSubstr(std::string(c.named) + "Jianpu notation writes a pause"));
        EXPECT_THAT(output, Not(HasSubstr("Artist: Jianpu")));
    }
}

// A chat bot sends its notes in one message: the line break inside the single answer makes two
// lines, and no empty line is needed to finish. A second request for notes would find the script
// exhausted and throw.
TEST_F(MusicSheetMakerTest, ChatBotTypesItsNotesAndGetsNoFormatQuestion) {
    MusicSheetMaker maker = make_maker();
    ScriptedPuppet chat_bot("music_cog", {{"instrument_type", {"harp"}},
                                          {"notes", {"A1 B1\nC1"}},
                                          {"musical_notation", {"tavri"}},
                                          {"recommended_key", {""}},
                                          {"game_platform", {"mobile"}},
                                          {"aspect_ratio", {""}},
                                          {"song_bpm", {""}},
                                          {"song_title", {"Song"}},
                                          {"original_artist", {"Artist"}},
                                          {"transcript_writer", {""}}});

    const SongBundle bundle = create_song(maker, chat_bot).value();

    EXPECT_TRUE(chat_bot.was_asked("instructions_music_cog"));
    EXPECT_FALSE(chat_bot.was_asked("notes_file"));
    EXPECT_FALSE(chat_bot.was_asked("render_modes"));
    EXPECT_FALSE(chat_bot.was_asked("discord_ad"));
    EXPECT_EQ(maker.get_song()->get_num_lines(), 2U);
    // Nothing is written for a front end other than the console.
    EXPECT_FALSE(fs::exists(m_root / "out"));
    // Checks that no other format was rendered; it does not require both of these to be present.
    for (const auto& [mode, buffers] : bundle.get_renders()) {
        EXPECT_THAT((std::vector{RenderMode::PNG, RenderMode::TAVRIJSON}), Contains(mode));
    }
}

TEST_F(MusicSheetMakerTest, ErrorRatioDecidesBetweenNoticeAndQuestion) {
    // Z9 lies outside the grid of A1 to C5, so each such line adds one broken note, while each A1
    // adds a good one.
    const auto song_with = [](int broken, int total) {
        std::vector<std::string> lines;
        for (int i = 0; i < total; ++i) {
            lines.emplace_back(i < broken ? "Z9" : "A1");
        }
        return grid_song(lines);
    };
    // Either the share or the number of errors can bring the question. 5 of 100 is few errors but
    // a 5% share; 50 of 2000 is only 2.5% but reaches the limit on the number, which 49 of 2000,
    // at 2.45%, just misses. The 2% of the second case stays below both limits.
    const struct {
        int broken;
        int total;
        const char* asked;  // nullptr: nothing shown
    } cases[] = {
        {0, 10, nullptr},         {2, 100, "few_errors"},
        {5, 100, "many_errors"},  {50, 2000, "many_errors"},  // a small share, but too many errors
        {49, 2000, "few_errors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{}/{}", c.broken, c.total));
        MusicSheetMaker maker = make_maker();
        maker.set_song(song_with(c.broken, c.total));
        // Only many_errors has an answer, because few_errors is a notice. Every case ends with
        // true: nothing stood in the way, or the player said yes.
        ScriptedPuppet console("command_line", {{"many_errors", {"yes"}}});

        const Asked<bool> shown = maker.display_error_ratio(console);

        EXPECT_EQ(shown.value, true);
        if (c.asked == nullptr) {
            EXPECT_EQ(shown.query, nullptr);
            EXPECT_TRUE(console.asked.empty());
        } else {
            EXPECT_THAT(console.asked, ElementsAre(c.asked));
        }
    }
}

// The file holds a title and no notes, so the song parses as empty. The question has to come
// before any about output formats, and a "no" gives the caller an absent bundle instead of an
// empty one. As keep_meta has no scripted answer, asking it here would fail the test.
TEST_F(MusicSheetMakerTest, EmptySongAsksWhetherToGoOnAndNoAborts) {
    write_song("empty.txt", "#$Title: Nothing\n");
    MusicSheetMaker maker = make_maker();
    ScriptedPuppet::Script script = grid_song_script({"empty.txt"});
    script["empty_song"] = {"no"};
    ScriptedPuppet console("command_line", script);

    EXPECT_FALSE(create_song(maker, console).has_value());
    EXPECT_EQ(console.asked.back(), "empty_song");
    EXPECT_FALSE(console.was_asked("render_modes"));
}

// Going back needs both a front end that can answer differently and an octave question that was
// asked before. In the typed case Enter leaves C4 to C5 unshifted and out of reach, many_errors is
// answered "no", and the second octave answer, -3, brings all eight notes in, so the error
// question does not return.
TEST_F(MusicSheetMakerTest, ATypedNoToTheSheetsAsksTheOctaveAgainWithTheSongKept) {
    write_song("middle_c.txt", "C4 D4 E4 F4 G4 A4 B4 C5\n");
    write_song("broken.txt", "Z9 Z9 A1\n");
    const struct {
        const char* label;
        const char* song;
        bool typing;
        long octave_questions;  // 0: the dialogue ends after the no
    } cases[] = {
        {"typed: the octave is asked again", "middle_c.txt", true, 2},
        {"written in advance: the dialogue ends", "middle_c.txt", false, 0},
        {"no octave question to go back to: the dialogue ends", "broken.txt", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MusicSheetMaker maker = make_maker();
        ScriptedPuppet::Script script = grid_song_script({c.song});
        script["musical_notation"] = {std::string(c.song) == "broken.txt" ? "tavri" : "english"};
        script["possible_keys"] = {"C"};
        script["octave_shift"] = {"", "-3"};
        script["many_errors"] = {"no"};
        ScriptedPuppet console("command_line", script);
        console.typing = c.typing;

        // Where the dialogue ends, the absent bundle is the whole expectation; the counts below
        // apply only to the case that goes round again.
        if (c.octave_questions == 0) {
            EXPECT_FALSE(create_song(maker, console).has_value());
            continue;
        }
        EXPECT_TRUE(create_song(maker, console).has_value());
        EXPECT_EQ(console.count("octave_shift"), c.octave_questions);
        EXPECT_EQ(console.count("many_errors"), 1);
        // One asking of notes_file shows that the notes were kept and only their octave was
        // reconsidered.
        EXPECT_EQ(console.count("notes_file"), 1);
        EXPECT_EQ(maker.get_song()->get_num_broken(), 0U);
    }
}

// The name matches nothing in the empty input folder, so the file question follows. Its empty
// answer leads back to notes_file, where "A1 B1" is now taken as notes and the empty answer to
// notes closes the song at two instruments.
TEST_F(MusicSheetMakerTest, AMissingFileCanBePassedOverToTypeTheNotes) {
    MusicSheetMaker maker = make_maker();
    ScriptedPuppet::Script script = grid_song_script({"englsh.txt", "A1 B1"});
    script["file"] = {""};
    script["notes"] = {""};
    ScriptedPuppet console("command_line", script);

    static_cast<void>(create_song(maker, console));

    EXPECT_THAT(console.asked, ::testing::IsSupersetOf({"notes_file", "file", "notes"}));
    EXPECT_EQ(console.count("notes_file"), 2);
    // The position of "file" among the names gives the index of its query. If it was never asked,
    // the index equals the size and at() throws instead of reading past the end.
    EXPECT_THAT(
        console.queries.at(std::ranges::find(console.asked, "file") - console.asked.begin())
            ->get_foreword(),
        HasSubstr("No song file is named englsh.txt."));
    EXPECT_EQ(maker.get_song()->get_num_instruments(), 2U);
}

// A "yes" takes title and artist from the text and skips the title question; a "no" falls back to
// the scripted answers. The bundle's file name shows which pair won, with spaces turned into
// underscores: "Kept artist" becomes Kept_artist.
TEST_F(MusicSheetMakerTest, MetadataInTheSongTextCanBeKept) {
    write_song("meta.txt", "#$Title: Kept title\n#$Artist: Kept artist\nA1 B1\n");
    for (const std::string answer : {"yes", "no"}) {
        SCOPED_TRACE(answer);
        MusicSheetMaker maker = make_maker();
        ScriptedPuppet::Script script = grid_song_script({"meta.txt"});
        script["keep_meta"] = {answer};
        ScriptedPuppet console("command_line", script);

        const SongBundle bundle = create_song(maker, console).value();

        EXPECT_TRUE(console.was_asked("keep_meta"));
        EXPECT_EQ(console.was_asked("song_title"), answer == "no");
        EXPECT_EQ(bundle.get_sanitized_song_filename(),
                  answer == "yes" ? "Kept_artist__Kept_title" : "Artist__Song");
    }
}

// One format that needs a setting is enough to bring its question: in the last case SVG asks for
// the ratio and TAVRIJSON for the tempo. When nothing is asked the query is null and the value is
// the default, widescreen or 220. The tempo may be typed as a fraction, so "240/2" reads as 120.
TEST_F(MusicSheetMakerTest, OutputFormatsDecideTheLaterQuestions) {
    const struct {
        std::vector<RenderMode> modes;
        bool asks_ratio;
        bool asks_tempo;
    } cases[] = {
        {{RenderMode::TAVRIASCII, RenderMode::JIANPUASCII}, false, false},
        {{RenderMode::MIDI}, false, true},
        {{RenderMode::PNG}, true, false},
        {{RenderMode::HTML}, false, false},
        {{RenderMode::SVG, RenderMode::TAVRIJSON}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.modes.size()) + " modes, first " +
                     std::string(model::member_name(c.modes.front())));
        MusicSheetMaker maker = make_maker();
        ScriptedPuppet console("command_line",
                               {{"aspect_ratio", {"square"}}, {"song_bpm", {"240/2"}}});

        const Asked<model::AspectRatio> ratio = maker.ask_aspect_ratio(console, c.modes);
        const Asked<double> tempo = maker.ask_song_bpm(console, c.modes);

        EXPECT_EQ(ratio.query != nullptr, c.asks_ratio);
        EXPECT_EQ(ratio.value,
                  c.asks_ratio ? model::AspectRatio::SQUARE : model::AspectRatio::WIDESCREEN);
        EXPECT_EQ(tempo.query != nullptr, c.asks_tempo);
        EXPECT_EQ(tempo.value, c.asks_tempo ? 120.0 : 220.0);
    }
}

TEST_F(MusicSheetMakerTest, TempoDefaultsToTheFilesPaceForMidiSongs) {
    // Quarter notes at 132 quarter notes a minute.
    support::midi::MidiFile file;
    // A MIDI tempo is given in microseconds per quarter note, and 60,000,000 / 454,545 is about
    // 132.0001. The exact comparison with 132 below therefore depends on the pace being rounded.
    file.tracks.push_back(
        {{support::midi::Event::set_tempo(0, 454545), support::midi::Event::note_on(0, 0, 60, 64),
          support::midi::Event::note_on(480, 0, 62, 64),
          support::midi::Event::note_on(480, 0, 64, 64)}});
    const auto bytes = support::midi::write(file);
    const struct {
        model::InputMode mode;
        SongInput notes;
        std::string afterword;
        double tempo;
    } cases[] = {
        {model::InputMode::TAVRI, SongInput({"A1 B1"}),
         "To use the default tempo of 220, press Enter.", 220},
        {model::InputMode::MIDI, SongInput::from_bytes(std::string(bytes.begin(), bytes.end())),
         "Enter keeps the file's pace: 132", 132},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(model::member_name(c.mode));
        MusicSheetMaker maker = make_maker();
        ScriptedPuppet console("command_line", {{"song_bpm", {"", "90"}}});
        // Has to run before the tempo question, which is not handed the notes and can learn the
        // file's pace only from what the maker has already parsed.
        maker.parse_song(c.notes, {.notation = c.mode, .song_key = "C", .octave_shift = 0});

        const Asked<double> skipped = maker.ask_song_bpm(console, {RenderMode::MIDI});
        ASSERT_NE(skipped.query, nullptr);
        EXPECT_EQ(skipped.query->get_afterword(), c.afterword);
        EXPECT_EQ(skipped.value, c.tempo);
        // The second scripted answer is used here, showing that a typed tempo overrides the
        // default and the file's pace alike.
        EXPECT_EQ(maker.ask_song_bpm(console, {RenderMode::TAVRIJSON}).value, 90.0);
    }
}

TEST_F(MusicSheetMakerTest, NotationThatKeepsMostNotesIsOfferedFirstAndTakenOnEnter) {
    // A plain title line ("Dee" is D, E, E) makes English the likelier reading of a grid song.
    const SongInput notes({"Dee", "A1 B2 C3 A1B2 C5 B4 A3 C1 B5 A2 C2"});
    MusicSheetMaker maker = make_maker();
    // Enter takes the first proposal.
    ScriptedPuppet console("command_line", {{"musical_notation", {""}}});
    const Asked<model::InputMode> asked = maker.ask_input_mode(console, notes);
    ASSERT_NE(asked.query, nullptr);
    EXPECT_EQ(asked.query->get_name(), "musical_notation");
    std::vector<std::optional<model::InputMode>> offered;
    // Missing limits become an empty list, and a limit that is not an input mode becomes an empty
    // optional; both then fail the comparison below with a readable message.
    for (const Value& limit : asked.query->get_limits().value_or(Value::List{})) {
        offered.push_back(limit.as_mode<model::InputMode>());
    }
    EXPECT_THAT(offered, ElementsAre(model::InputMode::TAVRI, model::InputMode::ENGLISH));
    EXPECT_EQ(asked.value, model::InputMode::TAVRI);
    EXPECT_THAT(asked.query->get_result(),
                HasSubstr("To use the first one, Tavri grid (A1 to C5), press Enter."));
}

// The value is an optional inside an optional. The outer one says whether the step came to a
// result, the inner one whether a gamepad is used at all, so mobile gives a present outer value
// holding nothing. A sole layout, as for the PlayStation drum, is taken without asking; among the
// harp's four, Enter picks PS1.
TEST_F(MusicSheetMakerTest, GamepadIsAskedOnlyAmongSeveralLayouts) {
    using model::GamepadLayout;
    using model::GamePlatform;
    using model::InstrumentType;
    const struct {
        GamePlatform platform;
        InstrumentType instrument;
        std::optional<GamepadLayout> expected;
        bool asked;
    } cases[] = {
        {GamePlatform::MOBILE, InstrumentType::HARP, std::nullopt, false},
        {GamePlatform::PLAYSTATION, InstrumentType::DRUM, GamepadLayout::PS1_DRUM, false},
        {GamePlatform::PLAYSTATION, InstrumentType::HARP, GamepadLayout::PS1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            fmt::format("{} {}", model::member_name(c.platform), model::member_name(c.instrument)));
        MusicSheetMaker maker = make_maker();
        ScriptedPuppet console("command_line", {{"gamepad_layout", {""}}});

        const auto gamepad = maker.ask_gamepad(console, c.platform, c.instrument);

        ASSERT_TRUE(gamepad.value);
        EXPECT_EQ(*gamepad.value, c.expected);
        ASSERT_EQ(gamepad.query != nullptr, c.asked);
        if (c.asked) {
            EXPECT_EQ(gamepad.query->get_limits()->size(), 4U);
        }
    }
}

// Only one answer is scripted, so a question about the grid notes would use it up and leave the
// English notes without one. The grid notes must yield 0 and a null query.
TEST_F(MusicSheetMakerTest, OctaveShiftIsAskedForPitchNotationsOnly) {
    MusicSheetMaker maker = make_maker();
    ScriptedPuppet console("command_line", {{"octave_shift", {"-2"}}});
    const SongInput grid_notes({"A1 B2 C3"});
    const SongInput english_notes({"C4 D4 E4 F4 G4 A4 B4 C5"});

    const Asked<int> grid =
        maker.ask_octave_shift(console, model::InputMode::TAVRI, grid_notes, "C");
    const Asked<int> english =
        maker.ask_octave_shift(console, model::InputMode::ENGLISH, english_notes, "C");

    EXPECT_EQ(grid.query, nullptr);
    EXPECT_EQ(grid.value, 0);
    ASSERT_NE(english.query, nullptr);
    EXPECT_EQ(english.value, -2);
    EXPECT_THAT(english.query->get_result(), HasSubstr("-2/-3"));
}

TEST_F(MusicSheetMakerTest, OctaveQuestionSaysWhatTheBestShiftAndNoShiftKeep) {
    struct Case {
        std::vector<std::string> notes;
        std::string line;
    };
    // In the third case no shift keeps only C2. One octave down, C2 becomes C1 and C4 becomes C3,
    // which both fit, while the sharp is foreign to the key of C and stays lost: 2 of 3. The
    // single C5 covers the wording for a song of one note.
    const std::vector<Case> cases{
        {{"C4 D4 E4 F4 G4 A4 B4 C5"}, "A shift of -3 keeps all 8 notes; 0 keeps none."},
        {{"C1 D1 E1"}, "No shift keeps more notes than 0, which keeps all 3 notes."},
        {{"C2 C4 C#4"}, "A shift of -1 keeps 2 of 3 notes; 0 keeps 1 of 3 notes."},
        {{"C5"}, "A shift of -3 keeps its only note; 0 keeps none."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MusicSheetMaker maker = make_maker();
        ScriptedPuppet console("command_line", {{"octave_shift", {""}}});
        const Asked<int> asked =
            maker.ask_octave_shift(console, model::InputMode::ENGLISH, c.notes, "C");
        ASSERT_NE(asked.query, nullptr);
        // The added line break makes sure that the sentence closes its line, with nothing trailing
        // after it.
        EXPECT_THAT(asked.query->get_result(), HasSubstr(c.line + "\n"));
        // Enter still keeps the notes as written.
        EXPECT_EQ(asked.value, 0);
    }
}

// The number of buffers, none, one or several, selects the message. A brace left in the text would
// mean that a placeholder was not filled in.
TEST_F(MusicSheetMakerTest, WrittenFilesAreNamedInTheirMessage) {
    MusicSheetMaker maker = make_maker();
    ScriptedPuppet console("command_line", {});
    const struct {
        render::RenderBuffers buffers;
        const char* message;
    } cases[] = {
        {{}, "no_song_file"},
        {{render::TextBuffer{"one"}}, "one_song_file"},
        {{render::TextBuffer{"one"}, render::TextBuffer{"two"}}, "several_song_files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Asked<bool> sent =
            maker.send_buffers_to_files("Artist__Song", RenderMode::TAVRIASCII, c.buffers, console);
        ASSERT_NE(sent.query, nullptr);
        EXPECT_EQ(sent.query->get_name(), c.message);
        EXPECT_THAT(sent.query->get_result(), Not(HasSubstr("{")));
    }
    // A single buffer is written without a number, so the file numbered 1 can only come from the
    // case with two buffers.
    EXPECT_TRUE(fs::is_regular_file(
        m_root / "out" /
        fmt::format("Artist__Song1{}", model::get_extension(RenderMode::TAVRIASCII))));
}

// Both entry points refuse a query of another name by throwing. The second call also passes a null
// front end, so it does not tell which of the two arguments was refused.
TEST_F(MusicSheetMakerTest, OnlyTheSongQueryCanBeExecuted) {
    MusicSheetMaker maker = make_maker();
    ScriptedPuppet console("command_line", {});
    const QueryPtr query = console.communicator().send_stock_query("few_errors", maker);

    EXPECT_THROW(maker.execute_queries(query), MusicSheetMakerError);
    EXPECT_THROW(static_cast<void>(maker.create_song(nullptr, query)), MusicSheetMakerError);
}

// The two lists have to split the render modes between them: no mode is in both, and together they
// are as many as the enumeration has members.
TEST_F(MusicSheetMakerTest, RenderModesWithoutRendererAreWithheld) {
    MusicSheetMaker maker = make_maker();
    const std::vector<RenderMode> enabled = maker.get_render_modes_enabled();
    EXPECT_THAT(enabled, Contains(RenderMode::TAVRIASCII));
    for (const RenderMode mode : maker.get_render_modes_disabled()) {
        EXPECT_THAT(enabled, Not(Contains(mode)));
    }
    EXPECT_EQ(enabled.size() + maker.get_render_modes_disabled().size(),
              model::all_members<RenderMode>().size());
}

}  // namespace
}  // namespace tavri::maker
