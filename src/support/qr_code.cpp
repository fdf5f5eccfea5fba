#include "support/qr_code.h"

#include <qrencode.h>

#include <memory>

#include "support/library_opening.h"

namespace tavri::support::qr {
namespace {

// The QR code library is opened when the first code is made: only the web page shows one.
struct QrLibrary {
    decltype(&::QRcode_encodeString8bit) encode = nullptr;
    decltype(&::QRcode_free) free = nullptr;
};

// Opened once; the process keeps it until it ends. Throws QrError naming the library when it
// cannot be opened.
const QrLibrary& qr_library() {
    static const QrLibrary loaded = [] {
        try {
            LibraryOpening opening("libqrencode.so.4",
                                   {"QR code", "libqrencode4", "makes QR codes work"});
            QrLibrary table;
            opening.find("QRcode_encodeString8bit", table.encode);
            opening.find("QRcode_free", table.free);
            opening.keep();
            return table;
        } catch (const std::runtime_error& error) {
            throw QrError(error.what());
        }
    }();
    return loaded;
}

struct CodeFree {
    void operator()(QRcode* code) const { qr_library().free(code); }
};

constexpr int QUIET_ZONE = 2;

}  // namespace

Modules encode(std::string_view text) {
    const std::string owned(text);
    const std::unique_ptr<QRcode, CodeFree> code(
        qr_library().encode(owned.c_str(), 0, QR_ECLEVEL_M));
    if (!code) {
        throw QrError("the address is too long for a QR code");
    }
    const auto width = static_cast<std::size_t>(code->width);
    Modules modules(width, std::vector<bool>(width));
    for (std::size_t y = 0; y < width; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            // Bit 0 of each byte is the module's colour; the other bits say what it is for.
            modules[y][x] = (code->data[y * width + x] & 1U) != 0;
        }
    }
    return modules;
}

std::string terminal_picture(const Modules& modules) {
    const auto width = static_cast<int>(modules.size());
    const auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < width &&
               modules[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    // Light modules are drawn as blocks, so the code reads the same on a dark terminal.
    std::string picture;
    for (int y = -QUIET_ZONE; y < width + QUIET_ZONE; y += 2) {
        for (int x = -QUIET_ZONE; x < width + QUIET_ZONE; ++x) {
            const bool top = !dark(x, y);
            const bool bottom = !dark(x, y + 1);
            picture += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        picture += '\n';
    }
    return picture;
}

}  // namespace tavri::support::qr
