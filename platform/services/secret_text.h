// A password as it is typed: UTF-8 in a buffer of fixed size that never moves, wiped when
// cleared and when it goes, so that no copy of the text is left behind in memory.
#pragma once

#include <array>
#include <cstddef>

namespace platform::services {

class SecretText {
  public:
    // Bytes of text that fit; characters typed beyond them are dropped.
    static constexpr std::size_t kCapacity = 255;

    SecretText() = default;
    ~SecretText() { clear(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    // Adds a character given as a Unicode code point; false when it does not fit.
    bool append(char32_t c);
    // Removes the last character.
    void erase_last();
    // Wipes the text.
    void clear();

    const char* c_str() const { return bytes_.data(); }
    bool empty() const { return size_ == 0; }
    // The number of characters.
    std::size_t length() const;

    // Whether two texts are equal, taking the same time wherever they differ.
    friend bool same_text(const SecretText& a, const SecretText& b);

  private:
    std::array<char, kCapacity + 1> bytes_{}; // always ends in a zero
    std::size_t size_ = 0;
};

// Compares two byte strings in a time that depends on their lengths only.
bool equal_in_constant_time(const char* a, std::size_t a_size, const char* b, std::size_t b_size);

} // namespace platform::services
