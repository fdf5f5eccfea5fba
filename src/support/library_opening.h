#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// Libraries that only some runs need are opened when first used rather than at start-up, so
// that a run that does not need them neither loads nor initialises them (nor the libraries they
// bring). A table of the library's functions is filled once through a LibraryOpening.
namespace tavri::support {

class LibraryOpening {
public:
    // What the messages say of the library: its kind ("picture", "archive"), the Debian
    // package that holds it and what installing that package makes work ("makes pictures
    // work").
    struct Names {
        std::string_view kind;
        std::string_view package;
        std::string_view purpose;
    };

    // Opens the library by its soname; throws std::runtime_error naming it and its package
    // when it cannot be opened.
    LibraryOpening(std::string_view soname, Names names);
    // Closes the library again unless keep() was called.
    ~LibraryOpening();
    LibraryOpening(const LibraryOpening&) = delete;
    LibraryOpening& operator=(const LibraryOpening&) = delete;

    // Sets `function` to the library's function of that name; throws std::runtime_error naming
    // it when the library lacks it.
    template <typename Function>
    void find(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(symbol(name));
    }
    // Leaves the library open for the rest of the process.
    void keep() { m_handle = nullptr; }

private:
    [[nodiscard]] void* symbol(const char* name) const;

    std::string m_soname;
    Names m_names;
    void* m_handle = nullptr;
};

}  // namespace tavri::support
