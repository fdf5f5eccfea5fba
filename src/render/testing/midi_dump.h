/*
 * Turns a track into one string per event: the single-event overload picks the wording by kind,
 * and the vector overload applies it in track order.
 */
#pragma once

// Test helper, header only: MIDI events as short readable lines, for comparing tracks.

#include <fmt/core.h>

#include <string>
#include <vector>

#include "support/midi_file.h"

namespace tavri::render::testing {

// "+96 on 60 v64", "+0 tempo 272727", "+0 key 5 minor", "+0 copyright Band/Writer", "+0 end".
inline std::string dump(const support::midi::Event& event) {
    using support::midi::EventKind;
    switch (event.kind) {
        case EventKind::NOTE_ON:
            return fmt::format("+{} on {} v{}", event.delta, event.note, event.velocity);
        // Only the kind decides between "on" and "off": a NOTE_ON with velocity 0 reads "+0 on 60
        // v0", though MIDI treats it as a release.
        case EventKind::NOTE_OFF:
            return fmt::format("+{} off {} v{}", event.delta, event.note, event.velocity);
        case EventKind::TEMPO:
            return fmt::format("+{} tempo {}", event.delta, event.tempo);
        case EventKind::KEY_SIGNATURE:
            return fmt::format("+{} key {} {}", event.delta, event.sharps_flats,
                               event.minor ? "minor" : "major");
        case EventKind::COPYRIGHT:
            return fmt::format("+{} copyright {}", event.delta, event.text);
        case EventKind::END_OF_TRACK:
            return fmt::format("+{} end", event.delta);
        // Kinds without a case keep only their delta, so two different ones with equal deltas give
        // the same line and compare equal.
        default:
            return fmt::format("+{} other", event.delta);
    }
}

inline std::vector<std::string> dump(const std::vector<support::midi::Event>& events) {
    std::vector<std::string> lines;
    for (const auto& event : events) {
        // Resolves to the single-event overload, so this is no recursion; line i describes
        // events[i], and an empty track gives an empty vector.
        lines.push_back(dump(event));
    }
    return lines;
}

}  // namespace tavri::render::testing
