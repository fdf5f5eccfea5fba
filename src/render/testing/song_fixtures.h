#pragma once

// Test helper, header only: small songs built by hand for the renderers' tests.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/coord.h"
#include "model/instruments.h"
#include "model/sheet_layout.h"
#include "model/song.h"

namespace tavri::render::testing {

// A pressed key: grid coordinate and frame (0 for a chord, 1 and up for a quick run).
struct Key {
    model::Coord coord;
    int frame = 0;
};

// A harp (or drum) icon with these keys; silent when there are none.
template <class Instrument = model::Harp>
std::unique_ptr<model::LineElement> icon(const std::vector<Key>& keys, int repeat = 1) {
    auto instrument = std::make_unique<Instrument>();
    for (const Key& key : keys) {
        instrument->set_note(key.coord, key.frame);
    }
    instrument->set_is_silent(keys.empty());
    instrument->set_repeat(repeat);
    return instrument;
}

// A quick run of these keys in the order given: frames 1 to n. A key may come back.
template <class Instrument = model::Harp>
std::unique_ptr<model::LineElement> run_of(const std::vector<model::Coord>& keys) {
    std::vector<Key> pressed;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        pressed.push_back({keys[i], static_cast<int>(i) + 1});
    }
    return icon<Instrument>(pressed);
}

// The keys of a quick run of `length` notes stepping along the harp, row by row: the
// sixteenth note presses the first key again.
inline std::vector<model::Coord> stepping_keys(int length) {
    std::vector<model::Coord> keys;
    for (int i = 0; i < length; ++i) {
        keys.push_back({(i % 15) / 5, i % 5});
    }
    return keys;
}

// A run of `length` notes alternating between A1 and A2.
inline std::vector<model::Coord> two_key_trill(int length) {
    std::vector<model::Coord> keys;
    for (int i = 0; i < length; ++i) {
        keys.push_back({0, i % 2});
    }
    return keys;
}

// "A1-B1-A1-B1": a run that presses each of two keys twice.
inline std::vector<model::Coord> trill_keys() {
    return {{0, 0}, {1, 0}, {0, 0}, {1, 0}};
}

// The frame numbers written in markup (text elements "1", "1·3"... whose content may be cut
// into tspans), every number of every label, ascending: a run of n notes must give 1 to n,
// each once.
inline std::vector<int> frame_numbers_in(std::string_view markup) {
    std::vector<int> numbers;
    for (auto open = markup.find("<text"); open != std::string_view::npos;
         open = markup.find("<text", open + 1)) {
        const auto close = markup.find("</text>", open);
        if (close == std::string_view::npos) {
            break;
        }
        // The element's content without its tags.
        std::string label;
        bool in_tag = true;
        for (const char c : markup.substr(open, close - open)) {
            if (c == '<' || c == '>') {
                in_tag = c == '<';
            } else if (!in_tag) {
                label += c;
            }
        }
        if (label.empty() || label.find_first_not_of("0123456789\xc2\xb7") != label.npos) {
            continue;  // not a label of frame numbers
        }
        std::string_view rest = label;
        while (!rest.empty()) {
            const auto dot = rest.find("\u00b7");
            numbers.push_back(std::stoi(std::string(rest.substr(0, dot))));
            rest = dot == rest.npos ? std::string_view() : rest.substr(dot + 2);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

inline std::vector<int> one_to(int n) {
    std::vector<int> numbers;
    for (int i = 1; i <= n; ++i) {
        numbers.push_back(i);
    }
    return numbers;
}

// A broken icon that still holds the keys given (none: a dead icon).
inline std::unique_ptr<model::LineElement> broken(const std::vector<Key>& keys = {}) {
    auto harp = std::make_unique<model::Harp>();
    for (const Key& key : keys) {
        harp->set_note(key.coord, key.frame);
    }
    harp->set_is_silent(false);
    harp->set_is_broken();
    return harp;
}

inline std::unique_ptr<model::LineElement> layer_mark(std::string_view name) {
    auto layer = std::make_unique<model::Layer>("==");
    layer->set_text(name);
    return layer;
}

inline std::unique_ptr<model::LineElement> rule() {
    return std::make_unique<model::Ruler>("--");
}

inline std::unique_ptr<model::LineElement> lyric(std::string_view text) {
    return std::make_unique<model::Voice>(text);
}

template <class... Elements>
model::Line line_of(Elements... elements) {
    model::Line line;
    (line.push_back(std::move(elements)), ...);
    return line;
}

// The harp line "A1 B2C3": a one-key chord, then a two-key chord.
inline model::Line a1_b2c3() {
    return line_of(icon({{{0, 0}}}), icon({{{1, 1}}, {{2, 2}}}));
}

// `lines` harp lines of `per_line` one-key harps, the keys stepping along the grid.
inline std::vector<model::Line> harp_lines(int lines, int per_line = 1) {
    std::vector<model::Line> all;
    for (int i = 0; i < lines; ++i) {
        model::Line line;
        for (int j = 0; j < per_line; ++j) {
            line.push_back(icon({{{j % 3, j % 5}}}));
        }
        all.push_back(std::move(line));
    }
    return all;
}

// A song of these lines, titled, with an artist and no key.
inline model::Song song_of(std::vector<model::Line> lines, std::string title = "Tune") {
    model::Song song("en_US");
    song.set_meta({.title = std::move(title),
                   .artist = "Someone",
                   .transcript = std::nullopt,
                   .song_key = std::nullopt});
    for (auto& line : lines) {
        song.add_line(std::move(line));
    }
    return song;
}

}  // namespace tavri::render::testing
