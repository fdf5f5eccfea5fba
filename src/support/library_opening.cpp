/*
 * Opens a shared library at run time and looks up its functions, turning each failure into an
 * exception that names the library and the package to install. The handle is closed with the
 * object unless keep() has cleared it.
 */
#include "support/library_opening.h"

#include <dlfcn.h>
#include <fmt/core.h>

namespace tavri::support {

LibraryOpening::LibraryOpening(std::string_view soname, Names names)
    : m_soname(soname), m_names(names) {
    // Each library names the others it needs, so none has to lend its symbols.
    m_handle = dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        // dlerror() clears its message when called, so it is called once and the result kept.
        const char* reason = dlerror();
        throw std::runtime_error(
            fmt::format("the {} library {} could not be loaded ({}); installing the package {} {}",
                        m_names.kind, m_soname, reason != nullptr ? reason : "not found",
                        m_names.package, m_names.purpose));
    }
}

LibraryOpening::~LibraryOpening() {
    // Null here means that keep() was called: a constructor that threw leaves no object to
    // destroy.
    if (m_handle != nullptr) {
        dlclose(m_handle);
    }
}

void* LibraryOpening::symbol(const char* name) const {
    void* found = dlsym(m_handle, name);
    if (found == nullptr) {
        throw std::runtime_error(fmt::format(
            "the {} library {} lacks the function {}; installing the package {} in a newer "
            "version {}",
            m_names.kind, m_soname, name, m_names.package, m_names.purpose));
    }
    return found;
}

}  // namespace tavri::support
