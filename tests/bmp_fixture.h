// Small BMP files built byte by byte, and plain file helpers, for the texture tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace testsupport {

// The defaults describe a well-formed 24-bit, 4 by 2 image with no colour table. Each field is
// written exactly as given, even when it contradicts the others, so a test can build a broken
// header.
struct BmpLayout {
    char signature[2] = {'B', 'M'};
    std::int32_t off_bits = 54;
    std::int32_t width = 4;
    std::int32_t height = 2;
    std::int16_t bit_count = 24;
    std::int32_t clr_used = 0;
    // This count is kept apart from clr_used, so the header can claim a table size that differs
    // from the bytes that follow.
    int table_entries = 0; // colour-table entries actually written
    int missing_bytes = 0; // bytes cut off the end of the pixel rows
};

// A byte of the pixel rows, by its index from offset 54 on.
inline std::uint8_t pixel_byte(std::size_t i) {
    // The value wraps modulo 256: index 0 gives 3, and index 37 gives 262, stored as 6.
    return static_cast<std::uint8_t>(i * 7 + 3);
}

inline std::size_t bmp_row_stride(std::int32_t width, std::int16_t bit_count) {
    // Each row is padded up to a multiple of four bytes. Width 4 at 24 bits gives 12 bytes, which
    // stays 12; width 5 gives 15, which (15+3)&~3 rounds to 16.
    return (static_cast<std::size_t>(width) * bit_count / 8 + 3) & ~std::size_t{3};
}

inline std::vector<std::uint8_t> make_bmp(const BmpLayout& layout) {
    std::vector<std::uint8_t> b;
    auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // A zero or negative height, and likewise a zero or negative width, yields no pixel bytes at
    // all.
    std::size_t rows = layout.height > 0 ? static_cast<std::size_t>(layout.height) : 0;
    std::size_t image =
        layout.width > 0 ? bmp_row_stride(layout.width, layout.bit_count) * rows : 0;
    b.push_back(static_cast<std::uint8_t>(layout.signature[0]));
    b.push_back(static_cast<std::uint8_t>(layout.signature[1]));
    // The file size counts the whole image even when missing_bytes shortens it, so a truncated
    // file is shorter than its header says.
    put(static_cast<std::uint32_t>(54 + 4 * layout.table_entries + image), 4);
    put(0, 2);
    put(0, 2);
    put(static_cast<std::uint32_t>(layout.off_bits), 4);
    // 40 is the info header size, and 14 + 40 makes the default off_bits of 54. Then come one
    // plane, the bit count, and compression 0 (uncompressed).
    put(40, 4);
    put(static_cast<std::uint32_t>(layout.width), 4);
    put(static_cast<std::uint32_t>(layout.height), 4);
    put(1, 2);
    put(static_cast<std::uint16_t>(layout.bit_count), 2);
    put(0, 4);
    put(static_cast<std::uint32_t>(image), 4);
    // 2835 pixels per metre is about 72 dpi on both axes.
    put(2835, 4);
    put(2835, 4);
    put(static_cast<std::uint32_t>(layout.clr_used), 4);
    put(0, 4);
    for (int i = 0; i < 4 * layout.table_entries; ++i) b.push_back(static_cast<std::uint8_t>(i));
    // The min stops the subtraction from going below zero when more bytes are cut than the image
    // holds.
    std::size_t pixels = image - std::min<std::size_t>(image, layout.missing_bytes);
    for (std::size_t i = 0; i < pixels; ++i) b.push_back(pixel_byte(i));
    return b;
}

inline void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void write_file(const std::string& path, const std::string& text) {
    write_file(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string read_text(const std::string& path) {
    std::vector<std::uint8_t> b = read_file(path);
    return {b.begin(), b.end()};
}

// The permission bits of a file, or of a link itself.
inline mode_t mode_of(const std::string& path) {
    struct stat st {};
    // If lstat fails, st stays zeroed and the result is 0.
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A binary PPM image in memory, each pixel's red, green and blue set from its place.
inline std::vector<unsigned char> make_ppm(int width, int height) {
    // A maxval of 255 means one byte per sample. Samples wrap modulo 256, so x = 30 gives red 301,
    // stored as 45.
    std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<unsigned char> ppm(head.begin(), head.end());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            ppm.push_back(static_cast<unsigned char>(10 * x + 1));
            ppm.push_back(static_cast<unsigned char>(40 * y + 2));
            ppm.push_back(static_cast<unsigned char>(x * y + 200));
        }
    return ppm;
}

} // namespace testsupport
