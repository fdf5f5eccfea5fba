#pragma once

#include <memory>
#include <string>
#include <string_view>

// MD5 digests (libmd). Used for opaque identifiers, never for security.
namespace tavri::support {

// Feeds texts one after another into one digest.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void update(std::string_view bytes);
    // The digest of everything fed so far, as 32 lower-case hexadecimal digits. Ends the digest:
    // call it once.
    [[nodiscard]] std::string hex_digest();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The digest of one text, as 32 lower-case hexadecimal digits.
[[nodiscard]] std::string md5_hex(std::string_view bytes);

}  // namespace tavri::support
