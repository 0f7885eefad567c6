/*
 * Converts between code points, UTF-8 and UTF-16LE: encode_utf8 writes one code point, utf8_length
 * checks one sequence, and utf16le_to_utf8 decodes units and builds on encode_utf8.
 */
#include "platform/services/utf8.h"

namespace platform::services {

// The form is picked by range: U+00E9 gives C3 A9 (0xC0 | 3, then 0x80 | 0x29). A value above
// U+10FFFF writes nothing and gives 0.
std::size_t encode_utf8(char32_t c, char (&out)[4]) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c <= 0x10FFFF) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    }
    return 0;
}

std::size_t utf8_length(std::string_view text) {
    if (text.empty()) return 0;
    auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong two-byte forms and F5 to FF start nothing, so they count
    // as invalid, as does a lone continuation byte.
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    // A sequence cut short by the end of the text is invalid rather than read past its end.
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    // No overlong form, no surrogate, nothing above U+10FFFF.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
        return 0;
    return length;
}

std::string utf16le_to_utf8(std::string_view bytes) {
    auto unit = [&](std::size_t i) -> char32_t {
        return static_cast<unsigned char>(bytes[2 * i]) |
               static_cast<unsigned char>(bytes[2 * i + 1]) << 8;
    };
    auto is_high = [](char32_t u) { return u >= 0xD800 && u < 0xDC00; };
    auto is_low = [](char32_t u) { return u >= 0xDC00 && u < 0xE000; };
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (is_high(c) && i + 1 < units && is_low(unit(i + 1))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (is_high(c) || is_low(c)) {
            c = 0xFFFD;
        }
        char utf8[4];
        out.append(utf8, encode_utf8(c, utf8));
    }
    return out;
}

} // namespace platform::services
