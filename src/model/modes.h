#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The closed vocabularies of the program: notations, output formats, instruments, page
// shapes, platforms, gamepad layouts and style-sheet modes. Each enumeration has one
// constexpr table of attributes; the table order is the declaration order, the order of
// iteration and the order in which choices are offered. Member names (any case) are valid
// answers to choice questions.
namespace tavri::model {

enum class InputMode {
    TAVRIKEYBOARD, TAVRI, TAVRIHTML, TAVRIJSON, ENGLISH, DOREMI, JIANPU, ENGLISHCHORDS, DOREMIJP, MIDI
};
enum class RenderMode {
    HTML, SVG, PNG, MIDI, TAVRIJSON, TAVRIASCII, ENGLISHASCII, JIANPUASCII, DOREMIASCII, PDF
};
enum class InstrumentType { HARP, DRUM };
enum class AspectRatio { WIDESCREEN, OLDTV, SQUARE, A4, VERTPANEL };
enum class GamePlatform { MOBILE, PLAYSTATION, SWITCH };
enum class GamepadLayout { PS1, PS2, PS3, PS4, SW1, SW2, SW3, PS1_DRUM, SW1_DRUM };
// HREF and LINK are other names of XML, HARD of EMBED (see CSS_MODE_ALIASES).
enum class CSSMode { XML = 1, IMPORT = 2, EMBED = 3 };

// The note parser class that goes with a mode. The parsers build it from this kind
// (the model knows no parser).
enum class NoteParserKind {
    TAVRI_KEYBOARD, TAVRI_ABC15, TAVRI_JSON, ENGLISH, DOREMI, JIANPU, ENGLISH_CHORDS, DOREMI_JP,
    PLAYSTATION, SWITCH
};

// Rows and columns of an instrument's grid of keys.
struct Shape {
    int rows = 0;
    int columns = 0;
    [[nodiscard]] constexpr int size() const { return rows * columns; }
    bool operator==(const Shape&) const = default;
};

// ---- attribute tables ------------------------------------------------------------------
// An empty description key means "no such description".

struct InputModeInfo {
    InputMode member;
    std::string_view name;
    bool chromatic;
    std::string_view short_key;
    std::string_view long_key;
    NoteParserKind parser;
};

inline constexpr std::array<InputModeInfo, 10> INPUT_MODE_TABLE{{
    {InputMode::TAVRIKEYBOARD, "TAVRIKEYBOARD", false, "input_mode/tavrikeyboard/short_desc",
     "input_mode/tavrikeyboard/long_desc", NoteParserKind::TAVRI_KEYBOARD},
    {InputMode::TAVRI, "TAVRI", false, "input_mode/tavri/short_desc", "input_mode/tavri/long_desc",
     NoteParserKind::TAVRI_ABC15},
    {InputMode::TAVRIHTML, "TAVRIHTML", false, "input_mode/tavrihtml/short_desc",
     "input_mode/tavrihtml/long_desc", NoteParserKind::TAVRI_ABC15},
    {InputMode::TAVRIJSON, "TAVRIJSON", false, "input_mode/tavrijson/short_desc",
     "input_mode/tavrijson/long_desc", NoteParserKind::TAVRI_JSON},
    {InputMode::ENGLISH, "ENGLISH", true, "input_mode/english/short_desc",
     "input_mode/english/long_desc", NoteParserKind::ENGLISH},
    {InputMode::DOREMI, "DOREMI", true, "input_mode/doremi/short_desc", "input_mode/doremi/long_desc",
     NoteParserKind::DOREMI},
    {InputMode::JIANPU, "JIANPU", true, "input_mode/jianpu/short_desc", "input_mode/jianpu/long_desc",
     NoteParserKind::JIANPU},
    {InputMode::ENGLISHCHORDS, "ENGLISHCHORDS", true, "input_mode/englishchords/short_desc",
     "input_mode/englishchords/long_desc", NoteParserKind::ENGLISH_CHORDS},
    {InputMode::DOREMIJP, "DOREMIJP", true, "input_mode/doremijp/short_desc",
     "input_mode/doremijp/long_desc", NoteParserKind::DOREMI_JP},
    // A MIDI file is turned into English note names before parsing.
    {InputMode::MIDI, "MIDI", true, "input_mode/midi/short_desc", "input_mode/midi/long_desc",
     NoteParserKind::ENGLISH},
}};

struct RenderModeInfo {
    RenderMode member;
    std::string_view name;
    bool visual;      // a sheet of instrument pictures: platform and layout are asked
    bool image;       // a picture with a page shape: the aspect ratio is asked
    bool time;        // has a time axis: the tempo is asked
    bool chromatic;   // names pitches
    std::string_view short_key;
    std::string_view long_key;
    std::string_view mime_type;
    std::string_view extension;   // appended to the song's file name
    NoteParserKind parser;        // names the notes in the output
};

inline constexpr std::array<RenderModeInfo, 10> RENDER_MODE_TABLE{{
    {RenderMode::HTML, "HTML", true, false, false, false, "render_mode/html/short_desc", "",
     "text/html", ".html", NoteParserKind::TAVRI_ABC15},
    {RenderMode::SVG, "SVG", true, true, false, false, "render_mode/svg/short_desc", "",
     "image/svg+xml", ".svg", NoteParserKind::TAVRI_ABC15},
    {RenderMode::PNG, "PNG", true, true, false, false, "render_mode/png/short_desc", "", "image/png",
     ".png", NoteParserKind::TAVRI_ABC15},
    {RenderMode::MIDI, "MIDI", false, false, true, true, "render_mode/midi/short_desc", "",
     "audio/midi", ".mid", NoteParserKind::TAVRI_ABC15},
    {RenderMode::TAVRIJSON, "TAVRIJSON", false, false, true, false, "render_mode/tavrijson/short_desc",
     "", "application/json", ".json.txt", NoteParserKind::TAVRI_JSON},
    {RenderMode::TAVRIASCII, "TAVRIASCII", false, false, false, false,
     "render_mode/tavriascii/short_desc", "", "text/plain", "_tavriABC15.txt",
     NoteParserKind::TAVRI_ABC15},
    {RenderMode::ENGLISHASCII, "ENGLISHASCII", false, false, false, true,
     "render_mode/englishascii/short_desc", "", "text/plain", "_english.txt", NoteParserKind::ENGLISH},
    {RenderMode::JIANPUASCII, "JIANPUASCII", false, false, false, true,
     "render_mode/jianpuascii/short_desc", "", "text/plain", "_jianpu.txt", NoteParserKind::JIANPU},
    {RenderMode::DOREMIASCII, "DOREMIASCII", false, false, false, true,
     "render_mode/doremiascii/short_desc", "", "text/plain", "_doremi.txt", NoteParserKind::DOREMI},
    // Every page of the PNG sheets in one file. Last, so that the numbers of the other formats
    // in the format question stay as they were.
    {RenderMode::PDF, "PDF", true, true, false, false, "render_mode/pdf/short_desc", "",
     "application/pdf", ".pdf", NoteParserKind::TAVRI_ABC15},
}};

// The short names of the output formats that the command line's --to also takes; the first
// name of a member is the word shown for it. The other formats are named by their member name.
struct RenderModeAlias {
    std::string_view name;
    RenderMode member;
};

inline constexpr std::array<RenderModeAlias, 5> RENDER_MODE_ALIASES{{
    {"json", RenderMode::TAVRIJSON},
    {"grid", RenderMode::TAVRIASCII},
    {"english", RenderMode::ENGLISHASCII},
    {"jianpu", RenderMode::JIANPUASCII},
    {"doremi", RenderMode::DOREMIASCII},
}};

struct InstrumentTypeInfo {
    InstrumentType member;
    std::string_view name;
    std::string_view short_key;
    std::string_view long_key;
    std::string_view type_name;   // the instrument's get_type(): "harp", "drum"
    Shape shape;
};

inline constexpr std::array<InstrumentTypeInfo, 2> INSTRUMENT_TYPE_TABLE{{
    {InstrumentType::HARP, "HARP", "instrument_type/normal/short_desc",
     "instrument_type/normal/long_desc", "harp", {3, 5}},
    {InstrumentType::DRUM, "DRUM", "instrument_type/drum/short_desc",
     "instrument_type/drum/long_desc", "drum", {2, 4}},
}};

struct AspectRatioInfo {
    AspectRatio member;
    std::string_view name;
    std::string_view short_key;
    std::string_view long_key;
    double ratio;   // width / height
};

inline constexpr std::array<AspectRatioInfo, 5> ASPECT_RATIO_TABLE{{
    {AspectRatio::WIDESCREEN, "WIDESCREEN", "aspect_ratio/widescreen/short_desc", "", 16.0 / 9.0},
    {AspectRatio::OLDTV, "OLDTV", "aspect_ratio/oldtv/short_desc", "", 4.0 / 3.0},
    {AspectRatio::SQUARE, "SQUARE", "aspect_ratio/square/short_desc", "", 1.0},
    // The A4 page is drawn as 70/99, close to (not exactly) the square root of one half.
    {AspectRatio::A4, "A4", "aspect_ratio/A4/short_desc", "", 70.0 / 99.0},
    {AspectRatio::VERTPANEL, "VERTPANEL", "aspect_ratio/vertical_panel/short_desc", "", 0.5},
}};

struct GamePlatformInfo {
    GamePlatform member;
    std::string_view name;
    std::string_view lower_name;   // get_name(): also the platform's folder of theme pictures
    std::string_view nickname;     // prefix of button tags and style classes
    bool has_gamepad;
    std::string_view short_key;
    std::string_view long_key;
};

inline constexpr std::array<GamePlatformInfo, 3> GAME_PLATFORM_TABLE{{
    {GamePlatform::MOBILE, "MOBILE", "mobile", "", false, "game_platform/mobile/short_desc",
     "game_platform/mobile/long_desc"},
    {GamePlatform::PLAYSTATION, "PLAYSTATION", "playstation", "ps", true,
     "game_platform/playstation/short_desc", "game_platform/playstation/long_desc"},
    {GamePlatform::SWITCH, "SWITCH", "switch", "sw", true, "game_platform/switch/short_desc",
     "game_platform/switch/long_desc"},
}};

struct GamepadLayoutInfo {
    GamepadLayout member;
    std::string_view name;
    std::string_view nickname;   // handed to the note parser as its layout
    GamePlatform platform;
    InstrumentType instrument;
    std::string_view short_key;
    std::string_view long_key;   // the same text as the short description
    NoteParserKind parser;
};

inline constexpr std::array<GamepadLayoutInfo, 9> GAMEPAD_LAYOUT_TABLE{{
    {GamepadLayout::PS1, "PS1", "PS1", GamePlatform::PLAYSTATION, InstrumentType::HARP,
     "gamepad_layout/playstation/normal/ps1", "gamepad_layout/playstation/normal/ps1",
     NoteParserKind::PLAYSTATION},
    {GamepadLayout::PS2, "PS2", "PS2", GamePlatform::PLAYSTATION, InstrumentType::HARP,
     "gamepad_layout/playstation/normal/ps2", "gamepad_layout/playstation/normal/ps2",
     NoteParserKind::PLAYSTATION},
    {GamepadLayout::PS3, "PS3", "PS3", GamePlatform::PLAYSTATION, InstrumentType::HARP,
     "gamepad_layout/playstation/normal/ps3", "gamepad_layout/playstation/normal/ps3",
     NoteParserKind::PLAYSTATION},
    {GamepadLayout::PS4, "PS4", "PS4", GamePlatform::PLAYSTATION, InstrumentType::HARP,
     "gamepad_layout/playstation/normal/ps4", "gamepad_layout/playstation/normal/ps4",
     NoteParserKind::PLAYSTATION},
    {GamepadLayout::SW1, "SW1", "SW1", GamePlatform::SWITCH, InstrumentType::HARP,
     "gamepad_layout/switch/normal/sw1", "gamepad_layout/switch/normal/sw1", NoteParserKind::SWITCH},
    {GamepadLayout::SW2, "SW2", "SW2", GamePlatform::SWITCH, InstrumentType::HARP,
     "gamepad_layout/switch/normal/sw2", "gamepad_layout/switch/normal/sw2", NoteParserKind::SWITCH},
    {GamepadLayout::SW3, "SW3", "SW3", GamePlatform::SWITCH, InstrumentType::HARP,
     "gamepad_layout/switch/normal/sw3", "gamepad_layout/switch/normal/sw3", NoteParserKind::SWITCH},
    {GamepadLayout::PS1_DRUM, "PS1_DRUM", "PS1", GamePlatform::PLAYSTATION, InstrumentType::DRUM,
     "gamepad_layout/playstation/drum/ps1", "gamepad_layout/playstation/drum/ps1",
     NoteParserKind::PLAYSTATION},
    {GamepadLayout::SW1_DRUM, "SW1_DRUM", "SW1", GamePlatform::SWITCH, InstrumentType::DRUM,
     "gamepad_layout/switch/drum/sw1", "gamepad_layout/switch/drum/sw1", NoteParserKind::SWITCH},
}};

struct CSSModeInfo {
    CSSMode member;
    std::string_view name;
    std::string_view short_key;   // style-sheet modes have no descriptions
    std::string_view long_key;
};

inline constexpr std::array<CSSModeInfo, 3> CSS_MODE_TABLE{{
    {CSSMode::XML, "XML", "", ""},         // the output links to the style sheet
    {CSSMode::IMPORT, "IMPORT", "", ""},   // the output imports it by an import rule
    {CSSMode::EMBED, "EMBED", "", ""},     // the style sheet's text is written into the output
}};

struct CSSModeAlias {
    std::string_view name;
    CSSMode member;
};

inline constexpr std::array<CSSModeAlias, 3> CSS_MODE_ALIASES{{
    {"HREF", CSSMode::XML},
    {"LINK", CSSMode::XML},
    {"HARD", CSSMode::EMBED},
}};

// ---- generic access --------------------------------------------------------------------

enum class ModeKind {
    INPUT_MODE, RENDER_MODE, INSTRUMENT_TYPE, ASPECT_RATIO, GAME_PLATFORM, GAMEPAD_LAYOUT, CSS_MODE
};

template <class E>
struct ModeTraits;

// first_value is the numeric value of the first member; members are numbered in
// declaration order from there (checked at compile time in modes.cpp).
#define TAVRI_MODE_TRAITS(E, TABLE, KIND, FIRST)                \
    template <>                                                 \
    struct ModeTraits<E> {                                      \
        static constexpr const auto& table = TABLE;             \
        static constexpr ModeKind kind = ModeKind::KIND;        \
        static constexpr std::string_view class_name = #E;      \
        static constexpr int first_value = FIRST;               \
    }
TAVRI_MODE_TRAITS(InputMode, INPUT_MODE_TABLE, INPUT_MODE, 0);
TAVRI_MODE_TRAITS(RenderMode, RENDER_MODE_TABLE, RENDER_MODE, 0);
TAVRI_MODE_TRAITS(InstrumentType, INSTRUMENT_TYPE_TABLE, INSTRUMENT_TYPE, 0);
TAVRI_MODE_TRAITS(AspectRatio, ASPECT_RATIO_TABLE, ASPECT_RATIO, 0);
TAVRI_MODE_TRAITS(GamePlatform, GAME_PLATFORM_TABLE, GAME_PLATFORM, 0);
TAVRI_MODE_TRAITS(GamepadLayout, GAMEPAD_LAYOUT_TABLE, GAMEPAD_LAYOUT, 0);
TAVRI_MODE_TRAITS(CSSMode, CSS_MODE_TABLE, CSS_MODE, 1);
#undef TAVRI_MODE_TRAITS

template <class E>
concept Mode = requires { ModeTraits<E>::kind; };

// Position of the member in declaration order (0 for the first).
template <Mode E>
[[nodiscard]] constexpr int member_index(E member) {
    return static_cast<int>(member) - ModeTraits<E>::first_value;
}

// The member's row of attributes.
template <Mode E>
[[nodiscard]] constexpr const auto& info(E member) {
    return ModeTraits<E>::table[static_cast<std::size_t>(member_index(member))];
}

// Every member in declaration order (aliases are not members).
template <Mode E>
[[nodiscard]] constexpr auto all_members() {
    constexpr const auto& table = ModeTraits<E>::table;
    std::array<E, table.size()> members{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        members[i] = table[i].member;
    }
    return members;
}

// The member's name as written in the code: "TAVRIKEYBOARD", "PS1_DRUM".
template <Mode E>
[[nodiscard]] constexpr std::string_view member_name(E member) {
    return info(member).name;
}

// The enumeration's name: "InputMode", "GamepadLayout".
[[nodiscard]] std::string_view kind_name(ModeKind kind);

namespace detail {
// The text at a description key in the locale (en_US when absent); empty for an empty key.
[[nodiscard]] std::string describe(std::string_view key, std::optional<std::string_view> locale);
}  // namespace detail

// Descriptions through the language files; the empty text when the key is missing there, or
// when the member has no such description (CSSMode has none; RenderMode and AspectRatio
// have no long one).
template <Mode E>
[[nodiscard]] std::string get_short_desc(E member, std::optional<std::string_view> locale = std::nullopt) {
    return detail::describe(info(member).short_key, locale);
}
template <Mode E>
[[nodiscard]] std::string get_long_desc(E member, std::optional<std::string_view> locale = std::nullopt) {
    return detail::describe(info(member).long_key, locale);
}

// The member's text form: its short description in en_US; for CSSMode, which has no
// descriptions, its name.
template <Mode E>
[[nodiscard]] std::string text_form(E member) {
    if constexpr (std::is_same_v<E, CSSMode>) {
        return std::string(member_name(member));
    } else {
        return get_short_desc(member, std::string_view("en_US"));
    }
}

// ---- attributes ------------------------------------------------------------------------

[[nodiscard]] constexpr bool get_is_chromatic(InputMode mode) { return info(mode).chromatic; }
[[nodiscard]] constexpr NoteParserKind get_note_parser_kind(InputMode mode) { return info(mode).parser; }

[[nodiscard]] constexpr bool get_is_visual(RenderMode mode) { return info(mode).visual; }
[[nodiscard]] constexpr bool get_is_image(RenderMode mode) { return info(mode).image; }
[[nodiscard]] constexpr bool get_is_time(RenderMode mode) { return info(mode).time; }
[[nodiscard]] constexpr bool get_is_chromatic(RenderMode mode) { return info(mode).chromatic; }
[[nodiscard]] constexpr std::string_view get_mime_type(RenderMode mode) { return info(mode).mime_type; }
// The file-name suffix: ".html", "_english.txt"...
[[nodiscard]] constexpr std::string_view get_extension(RenderMode mode) { return info(mode).extension; }
[[nodiscard]] constexpr NoteParserKind get_note_parser_kind(RenderMode mode) { return info(mode).parser; }
// The members with the flag set, in declaration order.
[[nodiscard]] std::vector<RenderMode> get_visual_modes();
[[nodiscard]] std::vector<RenderMode> get_image_modes();
[[nodiscard]] std::vector<RenderMode> get_time_modes();
[[nodiscard]] std::vector<RenderMode> get_chromatic_modes();

[[nodiscard]] constexpr Shape get_shape(InstrumentType type) { return info(type).shape; }
// "harp" or "drum".
[[nodiscard]] constexpr std::string_view get_type(InstrumentType type) { return info(type).type_name; }
// The instrument type whose type name is given ("harp", "drum"); absent for any other text.
[[nodiscard]] std::optional<InstrumentType> find_instrument_type(std::string_view type_name);

[[nodiscard]] constexpr double get_ratio(AspectRatio ratio) { return info(ratio).ratio; }

[[nodiscard]] constexpr std::string_view get_nickname(GamePlatform platform) { return info(platform).nickname; }
[[nodiscard]] constexpr bool get_has_gamepad(GamePlatform platform) { return info(platform).has_gamepad; }
// The member name in lower case, also the name of the platform's theme folder: "mobile".
[[nodiscard]] constexpr std::string_view get_name(GamePlatform platform) { return info(platform).lower_name; }

[[nodiscard]] constexpr std::string_view get_nickname(GamepadLayout layout) { return info(layout).nickname; }
[[nodiscard]] constexpr GamePlatform get_platform(GamepadLayout layout) { return info(layout).platform; }
[[nodiscard]] constexpr InstrumentType get_instrument_type(GamepadLayout layout) {
    return info(layout).instrument;
}
[[nodiscard]] constexpr NoteParserKind get_note_parser_kind(GamepadLayout layout) { return info(layout).parser; }
// The layouts of the platform for the instrument, in declaration order; empty for MOBILE.
[[nodiscard]] std::vector<GamepadLayout> get_layouts(GamePlatform platform = GamePlatform::PLAYSTATION,
                                                     InstrumentType instrument = InstrumentType::HARP);
// The first harp layout of the platform; absent when it has none (MOBILE).
[[nodiscard]] std::optional<GamepadLayout> get_default_layout(GamePlatform platform = GamePlatform::PLAYSTATION);

// Class-level defaults: get_default<InstrumentType>() is HARP, get_default<GamePlatform>()
// is MOBILE.
template <class E>
    requires std::is_same_v<E, InstrumentType> || std::is_same_v<E, GamePlatform>
[[nodiscard]] constexpr E get_default() {
    if constexpr (std::is_same_v<E, InstrumentType>) {
        return InstrumentType::HARP;
    } else {
        return GamePlatform::MOBILE;
    }
}

// ---- a member of any of the seven enumerations -------------------------------------------

struct EnumValue {
    ModeKind kind = ModeKind::INPUT_MODE;
    int index = 0;   // position in declaration order

    template <Mode E>
    [[nodiscard]] static constexpr EnumValue of(E member) {
        return EnumValue{ModeTraits<E>::kind, member_index(member)};
    }
    // The member when this value belongs to E; absent otherwise.
    template <Mode E>
    [[nodiscard]] constexpr std::optional<E> as() const {
        const auto& table = ModeTraits<E>::table;
        if (kind != ModeTraits<E>::kind || index < 0 || static_cast<std::size_t>(index) >= table.size()) {
            return std::nullopt;
        }
        return table[static_cast<std::size_t>(index)].member;
    }
    template <Mode E>
    [[nodiscard]] constexpr bool is() const {
        return as<E>().has_value();
    }

    [[nodiscard]] std::string name() const;   // member name, e.g. "PNG"
    [[nodiscard]] std::string short_desc(std::optional<std::string_view> locale = std::nullopt) const;
    [[nodiscard]] std::string long_desc(std::optional<std::string_view> locale = std::nullopt) const;
    [[nodiscard]] std::string text_form() const;   // short description in en_US (CSSMode: name)

    bool operator==(const EnumValue&) const = default;
};

// Every member of the enumeration, in declaration order.
[[nodiscard]] std::vector<EnumValue> members_of(ModeKind kind);
// The member of that name, any letter case ("png", "PNG"; "href" for CSSMode XML, "json" for
// RenderMode TAVRIJSON); absent when the enumeration has no such name.
[[nodiscard]] std::optional<EnumValue> member_by_name(ModeKind kind, std::string_view name);
// The word a user types for the member: its first alias, else its name in lower case
// ("json", "png", "harp"); empty for a value outside its enumeration.
[[nodiscard]] std::string answer_word(const EnumValue& value);

}  // namespace tavri::model
