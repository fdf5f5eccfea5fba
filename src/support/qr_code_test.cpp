#include "support/qr_code.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavri::support::qr {
namespace {

// A finder pattern: a dark 7x7 ring, a light ring inside it, a dark 3x3 centre.
bool finder_at(const Modules& modules, std::size_t top, std::size_t left) {
    for (std::size_t y = 0; y < 7; ++y) {
        for (std::size_t x = 0; x < 7; ++x) {
            const std::size_t ring = std::min({x, y, 6 - x, 6 - y});
            if (modules[top + y][left + x] != (ring != 1)) {
                return false;
            }
        }
    }
    return true;
}

TEST(QrCode, AnAddressGivesASquareCodeWithItsThreeFinderPatterns) {
    const Modules modules = encode("http://192.168.1.20:8080/");
    const std::size_t width = modules.size();
    ASSERT_GE(width, 21U);
    EXPECT_EQ((width - 21) % 4, 0U) << "sizes of QR versions";
    for (const auto& row : modules) {
        ASSERT_EQ(row.size(), width);
    }
    EXPECT_TRUE(finder_at(modules, 0, 0));
    EXPECT_TRUE(finder_at(modules, 0, width - 7));
    EXPECT_TRUE(finder_at(modules, width - 7, 0));
    EXPECT_NE(encode("http://192.168.1.21:8080/"), modules);
}

TEST(QrCode, TheTerminalPictureHasTwoModuleRowsALineAndAQuietZone) {
    const Modules modules = encode("http://10.0.0.2:8080/");
    const std::string picture = terminal_picture(modules);
    const std::size_t side = modules.size() + 4;
    EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(picture, '\n')), (side + 1) / 2);
    // The first line is quiet zone only: full blocks ("\u2588" is 3 bytes).
    EXPECT_EQ(picture.substr(0, picture.find('\n')).size(), side * 3);
}

}  // namespace
}  // namespace tavri::support::qr
