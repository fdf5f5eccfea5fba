/*
 * Loads the function tables straight through their load functions, past the accessors'
 * once-per-process statics, so each check opens a library afresh and can ask for one that does not
 * exist. A failure is turned into its message text, which the tests compare. The first test needs
 * all six libraries installed.
 */
#include "support/raster/libraries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace tavri::support::raster::lib {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// The message a table's load throws, or "" when it loads.
std::string load_error(const std::function<void()>& load) {
    try {
        // Only std::runtime_error is caught below; another type of exception escapes and fails the
        // test.
        load();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

struct Library {
    std::function<void(const char*)> load;
    const char* soname;
    const char* package;
};

// The sonames and packages repeat those in libraries.cpp and must change along with them.
const Library LIBRARIES[] = {
    {[](const char* soname) { (void)Cairo::load(soname); }, "libcairo.so.2", "libcairo2"},
    {[](const char* soname) { (void)FreeType::load(soname); }, "libfreetype.so.6", "libfreetype6"},
    {[](const char* soname) { (void)HarfBuzz::load(soname); }, "libharfbuzz.so.0", "libharfbuzz0b"},
    {[](const char* soname) { (void)Pixman::load(soname); }, "libpixman-1.so.0", "libpixman-1-0"},
    {[](const char* soname) { (void)Png::load(soname); }, "libpng16.so.16", "libpng16-16"},
    {[](const char* soname) { (void)Zlib::load(soname); }, "libz.so.1", "zlib1g"},
};

TEST(RasterLibrariesTest, TheInstalledLibrariesHoldEveryFunction) {
    for (const Library& library : LIBRARIES) {
        EXPECT_EQ(load_error([&] { library.load(library.soname); }), "") << library.soname;
    }
}

TEST(RasterLibrariesTest, AMissingLibraryNamesItselfAndItsPackage) {
    for (const Library& library : LIBRARIES) {
        SCOPED_TRACE(library.soname);
        EXPECT_THAT(load_error([&] { library.load("libtavri-absent.so.1"); }),
                    AllOf(HasSubstr("libtavri-absent.so.1"), HasSubstr(library.package)));
    }
}

// Lookup follows the order of TAVRI_ZLIB_FUNCTIONS, whose first entry is deflateInit_; reordering
// that list changes the name expected here.
TEST(RasterLibrariesTest, ALibraryWithoutTheFunctionsNamesTheFirstMissing) {
    // The C library is open in every process and holds none of the compression functions.
    EXPECT_THAT(load_error([] { (void)Zlib::load("libc.so.6"); }),
                AllOf(HasSubstr("libc.so.6"), HasSubstr("deflateInit_"), HasSubstr("zlib1g")));
}

}  // namespace
}  // namespace tavri::support::raster::lib
