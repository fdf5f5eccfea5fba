#include "parsers/song_importers.h"

#include <array>

namespace tavri::parsers {

namespace {

using model::InputMode;

struct ImporterEntry {
    InputMode mode;
    SongImporter importer;  // empty until the reader of that form exists
};

[[nodiscard]] const std::array<ImporterEntry, 3>& importers() {
    static const std::array<ImporterEntry, 3> table{{
        {InputMode::TAVRIHTML, {}},
        {InputMode::MIDI, {}},
        {InputMode::TAVRIJSON, {}},
    }};
    return table;
}

}  // namespace

bool is_imported(InputMode mode) {
    for (const auto& entry : importers()) {
        if (entry.mode == mode) {
            return true;
        }
    }
    return false;
}

const SongImporter* find_song_importer(InputMode mode) {
    for (const auto& entry : importers()) {
        if (entry.mode == mode && entry.importer) {
            return &entry.importer;
        }
    }
    return nullptr;
}

}  // namespace tavri::parsers
