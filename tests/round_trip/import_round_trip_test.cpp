// Songs written by the MIDI, JSON and HTML outputs read back through the importers.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/instruments.h"
#include "parsers/song_parser.h"
#include "render/render_song.h"
#include "render/testing/theme.h"
#include "support/output.h"

namespace tavri::parsers {
namespace {

using model::InputMode;
using model::RenderMode;

// Reads in the key of C for all tests here. The instrument is set before parsing, because the same
// key name can stand for another note on the drum.
model::Song parse(InputMode mode, const SongInput& lines,
                  model::InstrumentType instrument = model::InstrumentType::HARP) {
    SongParser parser(mode, "en_US");
    parser.set_instrument_type(instrument);
    return parser.parse_song(lines, "C");
}

// Text outputs come as a TextBuffer and binary ones such as MIDI as a ByteBuffer; the bytes are
// copied unchanged into the string, zeros included.
std::string text_of(const render::RenderBuffer& buffer) {
    if (const auto* text = std::get_if<render::TextBuffer>(&buffer)) {
        return text->text;
    }
    const auto& bytes = std::get<render::ByteBuffer>(buffer).bytes;
    return {bytes.begin(), bytes.end()};
}

// For outputs that fit in one buffer. Otherwise it records a failure without stopping the test and
// returns an empty string, so the caller goes on with empty input.
std::string render_one(model::Song& song, RenderMode mode) {
    const model::theme::ThemeAssets assets = render::testing::shipped_assets();
    const auto buffers = render::render_song(song, mode, {}, assets, support::print);
    if (!buffers || buffers->size() != 1) {
        ADD_FAILURE() << "no single buffer for " << model::member_name(mode);
        return {};
    }
    return text_of(buffers->front());
}

// Every harp of the song as played, frame by frame: "f0:(0,0)(1,1)", a repeated harp (".*2")
// as often as it is played.
std::vector<std::string> notes_of(const model::Song& song) {
    // Coordinates count from zero, so the chord B2C3 becomes " f0:(1,1)(2,2)" and a rest starts
    // with ".". Lines and layers are flattened into one list: a song that comes back with other
    // line breaks still compares equal.
    std::vector<std::string> notes;
    for (const model::Line& line : song.get_lines()) {
        for (const auto& element : line) {
            const auto* harp = dynamic_cast<const model::Harp*>(element.get());
            if (harp == nullptr) {
                continue;
            }
            std::string text = harp->get_is_silent() ? "." : "";
            for (const int frame : harp->get_highlighted_frames()) {
                text += " f" + std::to_string(frame) + ":";
                for (const model::Coord coord : harp->get_highlighted_coords(frame)) {
                    text +=
                        "(" + std::to_string(coord.row) + "," + std::to_string(coord.column) + ")";
                }
            }
            // A repeat below 1 still counts as played once.
            notes.insert(notes.end(), static_cast<std::size_t>(std::max(harp->get_repeat(), 1)),
                         text);
        }
    }
    return notes;
}

// The number of harps played in each layer, layer marks starting a new count.
std::vector<int> layer_sizes(const model::Song& song) {
    // The count for notes ahead of the first layer mark is there from the start. "A1 B1", a "=="
    // line and ". . A1" give {2, 3}, rests included; a song that opens with a mark gives a leading
    // 0.
    std::vector<int> sizes{0};
    for (const model::Line& line : song.get_lines()) {
        for (const auto& element : line) {
            if (element->get_type() == "layer") {
                sizes.push_back(0);
            } else if (dynamic_cast<const model::Harp*>(element.get()) != nullptr) {
                sizes.back() += std::max(element->get_repeat(), 1);
            }
        }
    }
    return sizes;
}

TEST(ImportRoundTripTest, JsonRecordingReadsBackAsTheSameGridText) {
    // A build without this renderer skips the test instead of failing it.
    if (!render::has_renderer(RenderMode::TAVRIJSON)) {
        GTEST_SKIP() << "no JSON output";
    }
    // Two named layers and all four metadata fields, with a rest in each layer, so that the grid
    // text compared below covers header, layers and timing.
    model::Song song =
        parse(InputMode::TAVRI,
              split_song_text("#$Title: Song\n#$Artist: Me\n#$Transcript: You\n#$Key: C\n"
                              "== Piano\nA1 B2C3 . C5 A2B2\n"
                              "== Flute\nB1 C1 . A3 B3"));
    const std::string recording = render_one(song, RenderMode::TAVRIJSON);

    model::Song read_back = parse(InputMode::TAVRIJSON, split_song_text(recording));
    // Both songs go through the same grid text writer, so a difference points to the JSON output
    // or its importer.
    EXPECT_EQ(render_one(read_back, RenderMode::TAVRIASCII),
              render_one(song, RenderMode::TAVRIASCII));
}

TEST(ImportRoundTripTest, DrumRecordingReadsBackAsTheSameDrumKeys) {
    if (!render::has_renderer(RenderMode::TAVRIJSON)) {
        GTEST_SKIP() << "no JSON output";
    }
    // The second row, B1 to B4, is where harp and drum key numbers part.
    model::Song song = parse(InputMode::TAVRI, split_song_text("A1 B1B4 . A4 B2*2 B3"),
                             model::InstrumentType::DRUM);
    const std::string recording = render_one(song, RenderMode::TAVRIJSON);

    const model::Song read_back =
        parse(InputMode::TAVRIJSON, split_song_text(recording), model::InstrumentType::DRUM);
    // A drum key read with the wrong numbering may fall off the drum grid; this check catches such
    // keys before the notes are compared.
    EXPECT_EQ(read_back.get_num_broken(), 0U);
    // The expected song spells the repeat out as "B2 B2". notes_of expands repeats, so the result
    // may come back either as "B2*2" or as two separate hits.
    EXPECT_EQ(notes_of(read_back),
              notes_of(parse(InputMode::TAVRI, split_song_text("A1 B1B4 . A4 B2 B2 B3"),
                             model::InstrumentType::DRUM)));
}

TEST(ImportRoundTripTest, MidiFileReadsBackAsTheSameNotes) {
    if (!render::has_renderer(RenderMode::MIDI)) {
        GTEST_SKIP() << "no MIDI output";
    }
    // The lowest key, A1, is written as a C, so the importer's octave 1 is the grid's first.
    model::Song song =
        parse(InputMode::TAVRI, split_song_text("A1 B2C3 C5 A2B2 A1-B1-C1 B3\nA3 . C2 A1"));
    const std::string file = render_one(song, RenderMode::MIDI);

    // MIDI is binary, so it is passed as raw bytes and not through split_song_text like the text
    // formats.
    const model::Song read_back = parse(InputMode::MIDI, SongInput::from_bytes(file));
    EXPECT_EQ(notes_of(read_back), notes_of(song));
}

TEST(ImportRoundTripTest, MidiLayersReadBackAsLayersInStep) {
    if (!render::has_renderer(RenderMode::MIDI)) {
        GTEST_SKIP() << "no MIDI output";
    }
    // Each layer holds the lowest key, so that its octaves come back in place; the second
    // comes in late.
    model::Song song =
        parse(InputMode::TAVRI, split_song_text("A1 B2C3 C5 A2B2 A1 B1\n==\n. . A1 B1 C1 A2"));
    const std::string file = render_one(song, RenderMode::MIDI);

    // Both layers play six icons, so layer_sizes should give {6, 6}. It is compared as well as the
    // notes because notes_of alone would not notice layers merged into one.
    const model::Song read_back = parse(InputMode::MIDI, SongInput::from_bytes(file));
    EXPECT_EQ(layer_sizes(read_back), layer_sizes(song));
    EXPECT_EQ(notes_of(read_back), notes_of(song));
}

TEST(ImportRoundTripTest, HtmlSheetReadsBackAsTheSameGridText) {
    // Texts that need escaping, lyrics with their own tags, every kind of line element.
    const std::string text =
        "#$Title: <script>alert(\"t\")</script> & co\n#$Artist: A 'B'\n"
        "## Verse <1>\n--- a <b>rule</b>\nA1 B2C3 . C5 A2B2*2 B1-B2-B3 X9\n"
        "#<b>bold</b> <img src=x onerror=alert(1)> &amp;\n== Piano & co\nB1 C1 . A3 B3\n"
        "__\n#*stressed* <i>words</i>";
    // Once with the touch layout, which an empty gamepad selects, and once with a gamepad, because
    // the importer has to recognise the keys in both drawings.
    for (const auto gamepad :
         {std::optional<model::GamepadLayout>(), std::optional(model::GamepadLayout::SW1)}) {
        model::Song song = parse(InputMode::TAVRI, split_song_text(text));
        render::RenderSettings settings;
        settings.gamepad = gamepad;
        const model::theme::ThemeAssets assets = render::testing::shipped_assets();
        const auto page =
            render::render_song(song, RenderMode::HTML, settings, assets, support::print);
        // Must stop the test here, as the page is dereferenced just below.
        ASSERT_TRUE(page && page->size() == 1);

        model::Song read_back =
            parse(InputMode::TAVRIHTML, split_song_text(text_of(page->front())));
        // Compared as grid text, so titles, lyrics and rulers count as well as keys: escaping
        // undone once too often or too rarely shows up as a difference.
        EXPECT_EQ(render_one(read_back, RenderMode::TAVRIASCII),
                  render_one(song, RenderMode::TAVRIASCII));
    }
}

}  // namespace
}  // namespace tavri::parsers
