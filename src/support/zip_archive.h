#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// ZIP archives made in memory, never on disk.
namespace tavri::support::zip {

struct Entry {
    std::string name;  // the path inside the archive
    std::vector<std::uint8_t> bytes;
};

// The archive could not be made (out of memory); what() is the library's reason.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of an archive holding the entries in order, deflated; no bytes for no entries
// (libzip writes no archive then). Throws ZipError.
[[nodiscard]] std::vector<std::uint8_t> make_archive(const std::vector<Entry>& entries);

}  // namespace tavri::support::zip
