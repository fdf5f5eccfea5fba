/*
 * Checks the mode tables and their lookups against expectations written out by hand, so adding,
 * moving or reflagging a member usually means updating a list here. Most tests read only the
 * constexpr tables and need no setup. Those that read descriptions use the ModeDescriptions
 * fixture, which writes two small language files, points the lang module at them and resets that
 * module afterwards, because its root outlives a single test.
 */
#include "model/modes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lang/lang.h"
#include "support/output.h"
#include "support/testing/temp_dir.h"

namespace tavri::model {
namespace {

using RM = RenderMode;
using GL = GamepadLayout;

TEST(RenderModeLists, HoldTheFlaggedMembersInDeclarationOrder) {
    // Vector equality compares order as well as content, so these lines also pin the order in
    // which choices are offered. PDF comes last because its row is last.
    EXPECT_EQ(get_visual_modes(), (std::vector<RM>{RM::HTML, RM::SVG, RM::PNG, RM::PDF}));
    EXPECT_EQ(get_image_modes(), (std::vector<RM>{RM::SVG, RM::PNG, RM::PDF}));
    EXPECT_EQ(get_time_modes(), (std::vector<RM>{RM::MIDI, RM::TAVRIJSON}));
    EXPECT_EQ(get_chromatic_modes(),
              (std::vector<RM>{RM::MIDI, RM::ENGLISHASCII, RM::JIANPUASCII, RM::DOREMIASCII}));
}

TEST(InputModeFlags, OnlyPitchNotationsAreChromatic) {
    // Collected by hand, since the model has a ready-made chromatic list for RenderMode only.
    std::vector<InputMode> chromatic;
    for (const InputMode mode : all_members<InputMode>()) {
        if (get_is_chromatic(mode)) {
            chromatic.push_back(mode);
        }
    }
    EXPECT_EQ(chromatic, (std::vector<InputMode>{InputMode::ENGLISH, InputMode::DOREMI,
                                                 InputMode::JIANPU, InputMode::ENGLISHCHORDS,
                                                 InputMode::DOREMIJP, InputMode::MIDI}));
}

TEST(GamepadLayouts, ByPlatformAndInstrument) {
    struct Case {
        GamePlatform platform;
        InstrumentType instrument;
        std::vector<GL> expected;
    };
    // All six pairs of three platforms and two instruments. The expected lists hold 4 + 1 + 3 + 1
    // = 9 layouts, so each row of the layout table appears exactly once.
    const std::vector<Case> cases = {
        {GamePlatform::MOBILE, InstrumentType::HARP, {}},
        {GamePlatform::MOBILE, InstrumentType::DRUM, {}},
        {GamePlatform::PLAYSTATION, InstrumentType::HARP, {GL::PS1, GL::PS2, GL::PS3, GL::PS4}},
        {GamePlatform::PLAYSTATION, InstrumentType::DRUM, {GL::PS1_DRUM}},
        {GamePlatform::SWITCH, InstrumentType::HARP, {GL::SW1, GL::SW2, GL::SW3}},
        {GamePlatform::SWITCH, InstrumentType::DRUM, {GL::SW1_DRUM}},
    };
    for (const Case& c : cases) {
        // Names the failing pair in the output, for example "playstation harp".
        SCOPED_TRACE(std::string(get_name(c.platform)) + " " + std::string(get_type(c.instrument)));
        EXPECT_EQ(get_layouts(c.platform, c.instrument), c.expected);
    }
    // Pins the default arguments of get_layouts.
    EXPECT_EQ(get_layouts(), get_layouts(GamePlatform::PLAYSTATION, InstrumentType::HARP));
}

TEST(GamepadLayouts, DefaultIsTheFirstHarpLayout) {
    // An optional compared with a plain value is unequal when empty, so a missing layout fails the
    // check without being dereferenced.
    EXPECT_EQ(get_default_layout(GamePlatform::PLAYSTATION), GL::PS1);
    EXPECT_EQ(get_default_layout(GamePlatform::SWITCH), GL::SW1);
    EXPECT_EQ(get_default_layout(GamePlatform::MOBILE), std::nullopt);
    EXPECT_EQ(get_default_layout(), GL::PS1);
}

TEST(GamepadLayouts, DrumLayoutSharesTheNicknameButIsAnotherMember) {
    // Both rows carry the nickname "PS1", so a nickname alone does not identify a layout; platform
    // and instrument are needed too.
    EXPECT_EQ(get_nickname(GL::PS1), get_nickname(GL::PS1_DRUM));
    EXPECT_NE(GL::PS1, GL::PS1_DRUM);
    // The kinds are equal here; the values differ by index, 0 against 7.
    EXPECT_NE(EnumValue::of(GL::PS1), EnumValue::of(GL::PS1_DRUM));
    EXPECT_EQ(member_by_name(ModeKind::GAMEPAD_LAYOUT, "ps1_drum"), EnumValue::of(GL::PS1_DRUM));
    // The lookup compares member names, not nicknames, so "ps1" can't be mistaken for the drum
    // layout.
    EXPECT_EQ(member_by_name(ModeKind::GAMEPAD_LAYOUT, "ps1"), EnumValue::of(GL::PS1));
}

TEST(CSSModes, IterationSkipsAliases) {
    const auto members = all_members<CSSMode>();
    // Copied into a vector because all_members returns a std::array, which has no comparison with
    // a vector.
    EXPECT_EQ(std::vector<CSSMode>(members.begin(), members.end()),
              (std::vector<CSSMode>{CSSMode::XML, CSSMode::IMPORT, CSSMode::EMBED}));
    EXPECT_EQ(members_of(ModeKind::CSS_MODE).size(), 3U);
    // The numeric value starts from 1, so EMBED is 3 while its index in an EnumValue is 2.
    EXPECT_EQ(static_cast<int>(CSSMode::EMBED), 3);
}

TEST(CSSModes, AliasesNameTheSameMember) {
    // The three aliases are written in upper, lower and mixed case to show that case is ignored
    // for them too; "import" is no alias and is found in the member table.
    EXPECT_EQ(member_by_name(ModeKind::CSS_MODE, "HREF"), EnumValue::of(CSSMode::XML));
    EXPECT_EQ(member_by_name(ModeKind::CSS_MODE, "link"), EnumValue::of(CSSMode::XML));
    EXPECT_EQ(member_by_name(ModeKind::CSS_MODE, "Hard"), EnumValue::of(CSSMode::EMBED));
    EXPECT_EQ(member_by_name(ModeKind::CSS_MODE, "import"), EnumValue::of(CSSMode::IMPORT));
    // Aliases belong to the style-sheet modes only.
    EXPECT_EQ(member_by_name(ModeKind::RENDER_MODE, "href"), std::nullopt);
}

TEST(MemberByName, IgnoresCaseAndStaysWithinItsEnumeration) {
    struct Case {
        ModeKind kind;
        std::string name;
        std::optional<EnumValue> expected;
    };
    // The absent cases fix the limits of the match: no prefixes ("pn"), no trimming ("png "), no
    // empty name, and no names borrowed from another enumeration.
    const std::vector<Case> cases = {
        {ModeKind::RENDER_MODE, "png", EnumValue::of(RM::PNG)},
        {ModeKind::RENDER_MODE, "PNG", EnumValue::of(RM::PNG)},
        {ModeKind::RENDER_MODE, "TavriJson", EnumValue::of(RM::TAVRIJSON)},
        {ModeKind::INPUT_MODE, "tavrijson", EnumValue::of(InputMode::TAVRIJSON)},
        {ModeKind::INPUT_MODE, "midi", EnumValue::of(InputMode::MIDI)},
        {ModeKind::ASPECT_RATIO, "widescreen", EnumValue::of(AspectRatio::WIDESCREEN)},
        {ModeKind::ASPECT_RATIO, "a4", EnumValue::of(AspectRatio::A4)},
        {ModeKind::INSTRUMENT_TYPE, "drum", EnumValue::of(InstrumentType::DRUM)},
        {ModeKind::GAME_PLATFORM, "switch", EnumValue::of(GamePlatform::SWITCH)},
        {ModeKind::RENDER_MODE, "pn", std::nullopt},
        {ModeKind::RENDER_MODE, "png ", std::nullopt},
        {ModeKind::RENDER_MODE, "", std::nullopt},
        {ModeKind::INSTRUMENT_TYPE, "widescreen", std::nullopt},
        {ModeKind::GAMEPAD_LAYOUT, "harp", std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes make a trailing space or an empty name visible in the failure text.
        SCOPED_TRACE(std::string(kind_name(c.kind)) + " '" + c.name + "'");
        EXPECT_EQ(member_by_name(c.kind, c.name), c.expected);
    }
    // The same name in two enumerations gives two different values.
    EXPECT_NE(member_by_name(ModeKind::INPUT_MODE, "midi"),
              member_by_name(ModeKind::RENDER_MODE, "midi"));
}

// E and kind have to name the same enumeration: E drives the compile-time calls, kind the run-time
// ones, and the loop checks that both agree.
template <Mode E>
void expect_round_trip(ModeKind kind) {
    const std::vector<EnumValue> values = members_of(kind);
    const auto members = all_members<E>();
    // A fatal check, because the loop indexes members by the size of values and would run past its
    // end if values were longer. It leaves only this helper, so the calls for the other
    // enumerations still run.
    ASSERT_EQ(values.size(), members.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].name());
        EXPECT_EQ(values[i].kind, kind);
        // Indexes count from 0 for each enumeration, CSSMode included.
        EXPECT_EQ(values[i].index, static_cast<int>(i));
        EXPECT_EQ(values[i].as<E>(), members[i]);
        EXPECT_EQ(values[i], EnumValue::of(members[i]));
        // Aliases are searched before member names, so this would also fail if an alias were
        // spelled like the name of a different member.
        EXPECT_EQ(member_by_name(kind, values[i].name()), values[i]);
    }
}

TEST(EnumValue, RoundTripsEveryMemberOfEveryEnumeration) {
    // One call for each enumeration; a new one has to be added here to be covered.
    expect_round_trip<InputMode>(ModeKind::INPUT_MODE);
    expect_round_trip<RenderMode>(ModeKind::RENDER_MODE);
    expect_round_trip<InstrumentType>(ModeKind::INSTRUMENT_TYPE);
    expect_round_trip<AspectRatio>(ModeKind::ASPECT_RATIO);
    expect_round_trip<GamePlatform>(ModeKind::GAME_PLATFORM);
    expect_round_trip<GamepadLayout>(ModeKind::GAMEPAD_LAYOUT);
    expect_round_trip<CSSMode>(ModeKind::CSS_MODE);
}

TEST(EnumValue, AsAnotherEnumerationIsAbsent) {
    const EnumValue png = EnumValue::of(RM::PNG);
    EXPECT_EQ(png.name(), "PNG");
    EXPECT_EQ(png.as<RenderMode>(), RM::PNG);
    // PNG has index 2, which is also a valid row of the InputMode table (TAVRIHTML). Only the
    // comparison of kinds keeps it from being returned.
    EXPECT_EQ(png.as<InputMode>(), std::nullopt);
    EXPECT_FALSE(png.is<AspectRatio>());
    // Built directly, since of() gives only indexes of the member passed to it. The instrument
    // table has two rows, so 7 is out of range.
    const EnumValue out_of_range{ModeKind::INSTRUMENT_TYPE, 7};
    EXPECT_EQ(out_of_range.as<InstrumentType>(), std::nullopt);
    EXPECT_EQ(out_of_range.name(), "");
}

TEST(RenderModes, TheShortNamesOfTheCommandLineAreNamesToo) {
    // Mixes aliases, formats that have none ("pdf", "html") and a full member name that also has
    // an alias ("tavrijson"), so both the alias search and the table search are used.
    const struct {
        const char* name;
        RM member;
    } cases[] = {
        {"json", RM::TAVRIJSON},      {"GRID", RM::TAVRIASCII},    {"english", RM::ENGLISHASCII},
        {"jianpu", RM::JIANPUASCII},  {"doremi", RM::DOREMIASCII}, {"pdf", RM::PDF},
        {"tavrijson", RM::TAVRIJSON}, {"html", RM::HTML},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(member_by_name(ModeKind::RENDER_MODE, c.name), EnumValue::of(c.member));
    }
    // An alias names a format only: "english" stays the notation of that name.
    EXPECT_EQ(member_by_name(ModeKind::INPUT_MODE, "english"), EnumValue::of(InputMode::ENGLISH));
    // InputMode has a TAVRIJSON member too, but the short form "json" is not valid for it.
    EXPECT_EQ(member_by_name(ModeKind::INPUT_MODE, "json"), std::nullopt);
    // TAVRIJSON is shown by its alias; the next two have none and fall back to the lower-case
    // member name.
    EXPECT_EQ(answer_word(EnumValue::of(RM::TAVRIJSON)), "json");
    EXPECT_EQ(answer_word(EnumValue::of(RM::PDF)), "pdf");
    EXPECT_EQ(answer_word(EnumValue::of(InstrumentType::HARP)), "harp");
}

TEST(InstrumentTypes, TypeNamesFindTheirMember) {
    for (const InstrumentType type : all_members<InstrumentType>()) {
        // Takes each type name from the table and looks it up again, which would fail if two
        // instruments shared one.
        EXPECT_EQ(find_instrument_type(get_type(type)), type);
    }
    EXPECT_EQ(find_instrument_type("voice"), std::nullopt);
    EXPECT_EQ(get_default<InstrumentType>(), InstrumentType::HARP);
    // 2 rows of 4 columns.
    EXPECT_EQ(get_shape(InstrumentType::DRUM).size(), 8);
}

TEST(GamePlatforms, NameIsTheLowerCaseMemberName) {
    for (const GamePlatform platform : all_members<GamePlatform>()) {
        const std::string name(member_name(platform));
        // The lookup ignores case, so this shows that both names have the same letters, not that
        // get_name is in lower case.
        EXPECT_EQ(member_by_name(ModeKind::GAME_PLATFORM, get_name(platform)),
                  EnumValue::of(platform));
        // Ties two columns of the table together: a platform has a nickname exactly when it has a
        // gamepad. MOBILE has neither.
        EXPECT_EQ(get_has_gamepad(platform), !get_nickname(platform).empty()) << name;
    }
    EXPECT_EQ(get_default<GamePlatform>(), GamePlatform::MOBILE);
}

// Descriptions come from a small pair of language files.
class ModeDescriptions : public testing::Test {
protected:
    // The nesting of the YAML mirrors the slash-separated keys of the tables:
    // "render_mode/png/short_desc" is short_desc under png under render_mode. The files hold only
    // a few keys, which leaves others free for the missing-key test.
    void SetUp() override {
        m_dir.write("en_US.yaml",
                    "render_mode:\n  png:\n    short_desc: PNG picture\n"
                    "input_mode:\n  jianpu:\n    short_desc: Jianpu\n"
                    "    long_desc: Numbered notation\n"
                    "gamepad_layout:\n  playstation:\n    drum:\n      ps1: Drum layout\n");
        m_dir.write("fr_FR.yaml", "render_mode:\n  png:\n    short_desc: Image PNG\n");
        lang::set_lang_root(m_dir.path());
    }
    // Runs before m_dir is destroyed, so the lang module is reset while the directory object still
    // exists.
    void TearDown() override { lang::reset_for_tests(); }
    support::testing::TempDir m_dir{"tavri_mode_descriptions_"};
};

TEST_F(ModeDescriptions, LookedUpInTheGivenLocaleOrEnglish) {
    EXPECT_EQ(get_short_desc(RM::PNG), "PNG picture");
    EXPECT_EQ(get_short_desc(RM::PNG, "fr_FR"), "Image PNG");
    EXPECT_EQ(get_long_desc(InputMode::JIANPU), "Numbered notation");
    // The same texts through EnumValue, which reaches them by way of the run-time dispatch.
    EXPECT_EQ(EnumValue::of(RM::PNG).short_desc("fr_FR"), "Image PNG");
    EXPECT_EQ(EnumValue::of(InputMode::JIANPU).long_desc(), "Numbered notation");
}

TEST_F(ModeDescriptions, TextFormIsTheEnglishShortDescription) {
    // text_form passes en_US explicitly, so it takes no locale from the caller.
    EXPECT_EQ(text_form(RM::PNG), "PNG picture");
    EXPECT_EQ(EnumValue::of(RM::PNG).text_form(), "PNG picture");
    // Style-sheet modes have no descriptions: their name stands in.
    EXPECT_EQ(EnumValue::of(CSSMode::IMPORT).text_form(), "IMPORT");
    // Unlike text_form, short_desc has no fallback to the name: its key is empty, and so is the
    // result.
    EXPECT_EQ(EnumValue::of(CSSMode::IMPORT).short_desc(), "");
}

TEST_F(ModeDescriptions, LayoutGivesItsOnlyDescriptionAsBoth) {
    // The short and long keys of a layout row are the same string, so one entry in the language
    // file serves both.
    EXPECT_EQ(get_short_desc(GL::PS1_DRUM), "Drum layout");
    EXPECT_EQ(get_long_desc(GL::PS1_DRUM), "Drum layout");
}

TEST_F(ModeDescriptions, MissingDescriptionIsEmpty) {
    support::OutputCapture output;  // the lookup warns about the missing key
    // Two different ways to an empty text: SVG has a key that the files lack, while the long key
    // of PNG is itself empty and is never looked up.
    EXPECT_EQ(get_short_desc(RM::SVG), "");
    EXPECT_EQ(get_long_desc(RM::PNG), "");  // output formats have no long description
    // Neither fr_FR nor en_US has this key, so the result is empty in whichever of them it is
    // sought.
    EXPECT_EQ(get_short_desc(AspectRatio::A4, "fr_FR"), "");
}

}  // namespace
}  // namespace tavri::model
