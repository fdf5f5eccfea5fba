#include "render/png/picture_cache.h"

#include <gtest/gtest.h>

#include <thread>

#include "model/theme_assets.h"
#include "support/output.h"

namespace tavri::render::png {
namespace {

class PictureCacheTest : public ::testing::Test {
protected:
    const model::theme::ThemeAssets m_assets{model::theme::default_resource_root(), support::print,
                                             "en_US"};
    const model::theme::ThemeFiles& m_files = m_assets.files("light", "mobile", support::print);
};

// A thread asks again and gets the picture it decoded; another thread gets a picture of its
// own (Cairo surfaces must not be drawn from by two threads), alike in size.
TEST_F(PictureCacheTest, EachThreadKeepsItsOwnPictures) {
    const PicturePtr decoded = theme_picture(m_files, "A-root");
    ASSERT_NE(decoded, nullptr);
    const PicturePtr resized = scaled(decoded, 0.5, Keep::YES);
    EXPECT_EQ(theme_picture(m_files, "A-root"), decoded);
    EXPECT_EQ(scaled(decoded, 0.5, Keep::YES), resized);

    PicturePtr other_decoded;
    PicturePtr other_resized;
    std::thread([&] {
        other_decoded = theme_picture(m_files, "A-root");
        other_resized = scaled(other_decoded, 0.5, Keep::YES);
    }).join();
    ASSERT_NE(other_decoded, nullptr);
    EXPECT_NE(other_decoded, decoded);
    EXPECT_NE(other_resized, resized);
    EXPECT_EQ(other_decoded->size(), decoded->size());
    EXPECT_EQ(other_resized->size(), resized->size());
}

}  // namespace
}  // namespace tavri::render::png
