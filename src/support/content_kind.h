#pragma once

// How a piece of content is held: as text (UTF-8), or as the bytes of a binary file or format
// (MIDI, PNG) kept as they are.
namespace tavri::support {

enum class ContentKind { TEXT, BYTES };

}  // namespace tavri::support
