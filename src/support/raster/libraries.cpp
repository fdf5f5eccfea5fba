#include "support/raster/libraries.h"

#include <dlfcn.h>
#include <fmt/core.h>

#include <stdexcept>
#include <string>

namespace tavri::support::raster::lib {
namespace {

// A library being opened: closed again unless every function was found.
class Opening {
public:
    Opening(std::string_view soname, std::string_view package)
        : m_soname(soname), m_package(package) {
        // Each library names the others it needs, so none has to lend its symbols.
        m_handle = dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle == nullptr) {
            const char* reason = dlerror();
            throw std::runtime_error(fmt::format(
                "the picture library {} could not be loaded ({}); installing the package {} "
                "makes pictures work",
                m_soname, reason != nullptr ? reason : "not found", m_package));
        }
    }
    ~Opening() {
        if (m_handle != nullptr) {
            dlclose(m_handle);
        }
    }
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;

    template <typename Function>
    void find(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(dlsym(m_handle, name));
        if (function == nullptr) {
            throw std::runtime_error(fmt::format(
                "the picture library {} lacks the function {}; installing the package {} in a "
                "newer version makes pictures work",
                m_soname, name, m_package));
        }
    }
    // Leaves the library open for the rest of the process.
    void keep() { m_handle = nullptr; }

private:
    std::string m_soname;
    std::string m_package;
    void* m_handle = nullptr;
};

}  // namespace

#define TAVRI_RASTER_FIND(name) opening.find(#name, table.name);
#define TAVRI_RASTER_LOAD(Table, FUNCTIONS, package) \
    Table Table::load(std::string_view soname) {     \
        Opening opening(soname, package);            \
        Table table;                                 \
        FUNCTIONS(TAVRI_RASTER_FIND)                 \
        opening.keep();                              \
        return table;                                \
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
