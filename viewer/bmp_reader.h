// Reading the temporary BMP back: the headers field by field, then the pixel rows.
#pragma once

#include "platform/forms/large_buffer.h"

#include <cstdint>

namespace viewer {

struct BitmapFileHeader {
    std::int16_t bfType;
    std::int32_t bfSize;
    std::int16_t bfReserved1;
    std::int16_t bfReserved2;
    std::int32_t bfOffBits;
};

struct BitmapInfoHeader {
    std::int32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::int16_t biPlanes;
    std::int16_t biBitCount;
    std::int32_t biCompression;
    std::int32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::int32_t biClrUsed;
    std::int32_t biClrImportant;
};

struct Bitmap {
    BitmapFileHeader file{};
    BitmapInfoHeader info{};
    // Rows from the bottom of the image up, blue, green, red, each row padded to a multiple
    // of 4 bytes as in the file (the texture upload's default row alignment). Empty unless
    // the file says 24 bits per pixel, has a positive width and height and holds every byte,
    // and the memory for them can be had.
    forms::LargeBuffer pixel_data;
};

// biBitCount / 8 rounded to the nearest whole number, a half to the even one.
std::int16_t bytes_per_pixel(std::int16_t bit_count);

// Reads the file open under the number from its current position (offset 0 after the
// open): the 14-byte file header field by field, the 40-byte info header, the colour table
// when there are fewer than 24 bits per pixel, then the pixel rows, which for a 24-bit
// file are taken from offset 54 whatever bfOffBits says. Fields that cannot be read stay 0.
// The pixels are read into `storage`'s memory when it is large enough, whatever it holds:
// memory already in use spares the page faults of a fresh buffer.
Bitmap read_bitmap(int file_number, forms::LargeBuffer storage = {});

} // namespace viewer
