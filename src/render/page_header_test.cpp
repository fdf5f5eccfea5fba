#include "render/page_header.h"

#include <gtest/gtest.h>

#include "render/testing/song_fixtures.h"

namespace tavri::render {
namespace {

using testing::a1_b2c3;
using testing::layer_mark;
using testing::line_of;
using testing::lyric;
using testing::song_of;

std::unique_ptr<model::LineElement> rule_with(std::string_view text) {
    auto ruler = std::make_unique<model::Ruler>("--");
    ruler->set_text(text);
    return ruler;
}

// The title is set in each case but must never be listed. Values of spaces or a tab count as
// absent.
TEST(PageHeaderTest, OnlyMetadataWithAValueIsListed) {
    const struct {
        const char* name;
        std::optional<std::string> artist;
        std::optional<std::string> transcript;
        std::optional<std::string> key;
        std::vector<std::string> lines;
    } cases[] = {
        {"none", std::nullopt, std::nullopt, std::nullopt, {}},
        {"blank values", "  ", "\t", std::nullopt, {}},
        {"artist only", "Ann", std::nullopt, std::nullopt, {"Original artist: Ann"}},
        {"all", "Ann", "Bo", "G", {"Original artist: Ann", "Transcript: Bo", "Musical key: G"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::Song song("en_US");
        song.set_meta_value("title", "Tune");
        song.set_meta_value("artist", c.artist);
        song.set_meta_value("transcript", c.transcript);
        song.set_meta_value("song_key", c.key);
        std::vector<std::string> lines;
        for (const model::MetaEntry* entry : header_entries(song)) {
            // The label brings its own colon and space, so joining it to the value gives the full
            // line.
            lines.push_back(entry->label + entry->value);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// The lines of a song titled "Tune": the given first lines, then a line of harps.
template <class... Lines>
model::Song tune(Lines... lines) {
    std::vector<model::Line> all;
    (all.push_back(std::move(lines)), ...);
    all.push_back(a1_b2c3());
    return song_of(std::move(all), "Tune");
}

// Drawing starts at 1 only if the whole first line is a heading equal to the title: "#Tunes"
// merely begins with it, and "#Tune" beside another lyric has company. A repeated title further
// down is still drawn.
TEST(PageHeaderTest, AFirstHeadingThatRepeatsTheTitleIsNotDrawn) {
    const struct {
        const char* name;
        model::Song song;
        std::size_t first_row;
    } cases[] = {
        {"heading", tune(line_of(lyric("## Tune"))), 1},
        {"heading in other case, with tags", tune(line_of(lyric("#<b>tUNE</b> "))), 1},
        {"rule text", tune(line_of(rule_with("Tune"))), 1},
        {"layer text", tune(line_of(layer_mark("Tune"))), 1},
        {"longer heading", tune(line_of(lyric("#Tunes"))), 0},
        {"plain lyric", tune(line_of(lyric("Tune"))), 0},
        {"other heading", tune(line_of(lyric("#Verse"))), 0},
        {"more on its line", tune(line_of(lyric("#Tune"), lyric("la"))), 0},
        {"not the first line", tune(a1_b2c3(), line_of(lyric("#Tune"))), 0},
        {"no lines", song_of({}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(first_drawn_row(c.song), c.first_row);
    }
}

}  // namespace
}  // namespace tavri::render
