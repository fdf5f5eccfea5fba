#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// QR codes of short texts (a web address), to be drawn by the caller.
namespace tavri::support::qr {

// The modules of a code, row by row: true for a dark module. Square; without the quiet zone.
using Modules = std::vector<std::vector<bool>>;

class QrError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The code of `text` at medium error correction. Throws QrError when it cannot be made.
[[nodiscard]] Modules encode(std::string_view text);

// The code drawn for a terminal, two module rows per line with half blocks, light on dark
// text as well as dark on light (a quiet zone of light modules around it), one line each.
[[nodiscard]] std::string terminal_picture(const Modules& modules);

}  // namespace tavri::support::qr
