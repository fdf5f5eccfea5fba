#include "support/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace tavri::support::qr {
namespace {

struct CodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

constexpr int QUIET_ZONE = 2;

}  // namespace

Modules encode(std::string_view text) {
    const std::string owned(text);
    const std::unique_ptr<QRcode, CodeFree> code(
        QRcode_encodeString8bit(owned.c_str(), 0, QR_ECLEVEL_M));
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
