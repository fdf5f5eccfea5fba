/*
 * Fills one table of function pointers per library and hands out a single copy of each for the
 * whole process. The two macros write the load functions from the header's name lists, so a
 * function added to a list is looked up here with no further change. Each accessor keeps its table
 * in a function-local static, which C++ initialises once and leaves uninitialised when load
 * throws.
 */
#include "support/raster/libraries.h"

#include "support/library_opening.h"

namespace tavri::support::raster::lib {

#define TAVRI_RASTER_FIND(name) opening.find(#name, table.name);
// The soname is a parameter, but the package is fixed per table. keep() comes after the last find,
// so a find that throws leaves the function before reaching it.
#define TAVRI_RASTER_LOAD(Table, FUNCTIONS, package)                                 \
    Table Table::load(std::string_view soname) {                                     \
        LibraryOpening opening(soname, {"picture", package, "makes pictures work"}); \
        Table table;                                                                 \
        FUNCTIONS(TAVRI_RASTER_FIND)                                                 \
        opening.keep();                                                              \
        return table;                                                                \
    }

TAVRI_RASTER_LOAD(Cairo, TAVRI_CAIRO_FUNCTIONS, "libcairo2")
TAVRI_RASTER_LOAD(FreeType, TAVRI_FREETYPE_FUNCTIONS, "libfreetype6")
TAVRI_RASTER_LOAD(HarfBuzz, TAVRI_HARFBUZZ_FUNCTIONS, "libharfbuzz0b")
TAVRI_RASTER_LOAD(Pixman, TAVRI_PIXMAN_FUNCTIONS, "libpixman-1-0")
TAVRI_RASTER_LOAD(Png, TAVRI_PNG_FUNCTIONS, "libpng16-16")
TAVRI_RASTER_LOAD(Zlib, TAVRI_ZLIB_FUNCTIONS, "zlib1g")

#undef TAVRI_RASTER_LOAD
#undef TAVRI_RASTER_FIND

const Cairo& cairo() {
    static const Cairo table = Cairo::load("libcairo.so.2");
    return table;
}
const FreeType& freetype() {
    static const FreeType table = FreeType::load("libfreetype.so.6");
    return table;
}
const HarfBuzz& harfbuzz() {
    // The lambda calls through its local table, since lib::hb_language_get_default would enter
    // harfbuzz() again while this static is still being initialised.
    static const HarfBuzz table = [] {
        HarfBuzz loaded = HarfBuzz::load("libharfbuzz.so.0");
        // Shaping asks for the default language, which the library sets up on first use from
        // the C locale, unsafe from two threads at once: set up here, while other threads
        // wait for this table.
        static_cast<void>(loaded.hb_language_get_default());
        return loaded;
    }();
    return table;
}
const Pixman& pixman() {
    static const Pixman table = Pixman::load("libpixman-1.so.0");
    return table;
}
const Png& png() {
    static const Png table = Png::load("libpng16.so.16");
    return table;
}
const Zlib& zlib() {
    static const Zlib table = Zlib::load("libz.so.1");
    return table;
}

}  // namespace tavri::support::raster::lib
