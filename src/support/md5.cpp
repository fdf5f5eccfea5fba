#include "support/md5.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace tavri::support {

struct Md5::Impl {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free};
};

Md5::Md5() : m_impl(std::make_unique<Impl>()) {
    if (!m_impl->context || EVP_DigestInit_ex(m_impl->context.get(), EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 digest unavailable");
    }
}

Md5::~Md5() = default;

void Md5::update(std::string_view bytes) {
    if (EVP_DigestUpdate(m_impl->context.get(), bytes.data(), bytes.size()) != 1) {
        throw std::runtime_error("MD5 digest update failed");
    }
}

std::string Md5::hex_digest() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_impl->context.get(), digest.data(), &size) != 1) {
        throw std::runtime_error("MD5 digest failed");
    }
    static constexpr std::string_view HEX = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        text.push_back(HEX[digest[i] >> 4U]);
        text.push_back(HEX[digest[i] & 0xFU]);
    }
    return text;
}

std::string md5_hex(std::string_view bytes) {
    Md5 md5;
    md5.update(bytes);
    return md5.hex_digest();
}

}  // namespace tavri::support
