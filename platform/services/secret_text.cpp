/*
 * Keeps typed password characters as UTF-8 in SecretText's fixed buffer, zeroing bytes as they
 * leave it, and compares two texts without stopping at the first difference. append and erase_last
 * keep size_ on a character boundary and keep the byte at size_ zero, which c_str relies on.
 */
#include "platform/services/secret_text.h"

#include "platform/services/utf8.h"

#include <cstring>

namespace platform::services {

bool SecretText::append(char32_t c) {
    char utf8[4] = {};
    std::size_t n = encode_utf8(c, utf8);
    // A zero code point, one above U+10FFFF (encode_utf8 then gives 0), or one whose bytes would
    // pass kCapacity is refused: with 254 bytes held, a two-byte character does not fit.
    bool fits = c != 0 && n > 0 && size_ + n <= kCapacity;
    if (fits) {
        std::memcpy(bytes_.data() + size_, utf8, n);
        size_ += n;
    }
    explicit_bzero(utf8, sizeof utf8);
    return fits;
}

void SecretText::erase_last() {
    // Back over the continuation bytes to the character's first byte.
    while (size_ > 0) {
        char byte = bytes_[--size_];
        bytes_[size_] = 0;
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) break;
    }
}

void SecretText::clear() {
    explicit_bzero(bytes_.data(), bytes_.size());
    size_ = 0;
}

std::size_t SecretText::length() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < size_; ++i)
        if ((static_cast<unsigned char>(bytes_[i]) & 0xC0) != 0x80) ++n;
    return n;
}

bool same_text(const SecretText& a, const SecretText& b) {
    return equal_in_constant_time(a.c_str(), a.size_, b.c_str(), b.size_);
}

bool equal_in_constant_time(const char* a, std::size_t a_size, const char* b, std::size_t b_size) {
    if (a_size != b_size) return false;
    // Every byte is looked at, whatever the first difference; volatile keeps it so.
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < a_size; ++i)
        difference = static_cast<unsigned char>(difference | (a[i] ^ b[i]));
    return difference == 0;
}

} // namespace platform::services
