#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's fixed values: the song text's delimiters, limits and defaults, the MIDI pitch
// of each key name, and the paths written into HTML and SVG output.
namespace tavri::model::constants {

// ---- song text ---------------------------------------------------------------------------

struct Delimiters {
    std::string_view icon = " ";
    std::string_view pause = ".";
    std::string_view quaver = "-";
    std::string_view jianpu_pause = "0";
    std::string_view jianpu_quaver = "^";
    std::string_view lyric = "#";
    std::string_view metadata = "#$";
    std::string_view repeat = "*";
    std::string_view broken_harp = "X";  // how a broken icon is written back as text
    std::string_view layer = "==";
};
inline constexpr Delimiters DELIMITERS{};

struct MarkdownCodes {
    std::array<std::string_view, 2> rulers{"--", "__"};
};
inline constexpr MarkdownCodes MARKDOWN_CODES{};

// ---- limits and defaults -------------------------------------------------------------------

inline constexpr int MAX_FILENAME_LENGTH = 127;  // longest file name made from a song title
inline constexpr int MAX_NUM_FILES = 15;         // most pages of one SVG or PNG rendering
// Milliseconds: keys closer than this in a JSON recording form one chord.
inline constexpr int TAVRIJSON_CHORD_DELAY = 50;
inline constexpr int DEFAULT_BPM = 220;
inline constexpr int MIN_BPM = 12;  // bounds of the tempo a song can be given
inline constexpr int MAX_BPM = 1200;
inline constexpr int PARSING_START_OCTAVE = 1;    // octave of the first key when reading pitches
inline constexpr int RENDERING_START_OCTAVE = 4;  // octave of the first key when writing pitches

inline constexpr std::string_view DEFAULT_KEY = "C";
inline constexpr std::string_view DEFAULT_INSTRUMENT =
    "harp";  // type name of the default instrument

// ---- MIDI ------------------------------------------------------------------------------------

struct MidiPitch {
    std::string_view key;
    int pitch;
};
// MIDI note number of each English key name in the octave of middle C.
inline constexpr std::array<MidiPitch, 17> MIDI_PITCHES{{
    {"C", 60},
    {"C#", 61},
    {"Db", 61},
    {"D", 62},
    {"D#", 63},
    {"Eb", 63},
    {"E", 64},
    {"F", 65},
    {"F#", 66},
    {"Gb", 66},
    {"G", 67},
    {"G#", 68},
    {"Ab", 68},
    {"A", 69},
    {"A#", 70},
    {"Bb", 70},
    {"B", 71},
}};
// The MIDI note number of a key name of MIDI_PITCHES (exact spelling); absent for others.
[[nodiscard]] constexpr std::optional<int> midi_pitch(std::string_view key) {
    for (const MidiPitch& entry : MIDI_PITCHES) {
        if (entry.key == key) {
            return entry.pitch;
        }
    }
    return std::nullopt;
}

// ---- HTML and SVG output ---------------------------------------------------------------------

inline constexpr bool BYPASS_GAMEPAD_SVG = false;  // when set, SVG output ignores the gamepad
// Style sheet path written into HTML and SVG output that link their style sheet.
inline constexpr std::string_view rel_css_path = "../css/main.css";
// Script paths written into HTML output.
inline constexpr std::array<std::string_view, 2> online_scripts_urls{
    "/js/navigationTableScript.js", "/js/sheetDownloaderScript.js"};
// Texts of scripts to embed into HTML output: none are configured.
[[nodiscard]] const std::vector<std::string>& script_buffers();

}  // namespace tavri::model::constants
