// Text in UTF-8, the program's own form of text (internal to platform/).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::services {

// Writes the UTF-8 bytes of the code point `c` into `out` and answers how many there are;
// 0 for a value above U+10FFFF.
std::size_t encode_utf8(char32_t c, char (&out)[4]);

// The length of the well-formed UTF-8 character at the start of `text`: 0 where none starts
// there (a stray or missing continuation byte, an overlong form, a surrogate, a value above
// U+10FFFF, or no text at all).
std::size_t utf8_length(std::string_view text);

// UTF-16LE bytes as UTF-8: a pair of surrogates makes one character, a lone surrogate reads
// as U+FFFD and an odd last byte is dropped. Zero units stay zero bytes.
std::string utf16le_to_utf8(std::string_view bytes);

} // namespace platform::services
