/*
 * Wraps libmd's MD5 functions: the constructor starts a context, update() feeds it and
 * hex_digest() closes it and spells out the bytes.
 */
#include "support/md5.h"

#include <md5.h>

#include <array>
#include <cstdint>

namespace tavri::support {

// Defined here so that libmd's header stays out of the class's own.
struct Md5::Impl {
    MD5_CTX context{};
};

Md5::Md5() : m_impl(std::make_unique<Impl>()) {
    MD5Init(&m_impl->context);
}

Md5::~Md5() = default;

void Md5::update(std::string_view bytes) {
    MD5Update(&m_impl->context, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string Md5::hex_digest() {
    std::array<std::uint8_t, MD5_DIGEST_LENGTH> digest{};
    MD5Final(digest.data(), &m_impl->context);
    static constexpr std::string_view HEX = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        // The high half comes first: the byte 0xd4 gives "d4".
        text.push_back(HEX[byte >> 4U]);
        text.push_back(HEX[byte & 0xFU]);
    }
    return text;
}

std::string md5_hex(std::string_view bytes) {
    Md5 md5;
    md5.update(bytes);
    return md5.hex_digest();
}

}  // namespace tavri::support
