#include "viewer/bmp_reader.h"

#include "platform/forms/files.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace viewer {
namespace {

// A little-endian field of a block read from the file.
template <typename T> T field_at(const unsigned char* block, std::size_t offset) {
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<std::make_unsigned_t<T>>(block[offset + i]) << (8 * i);
    return static_cast<T>(value);
}

// Reads one field at the current position; a field past the end of the file stays 0.
template <typename T> std::size_t get_field(int file_number, T& field) {
    unsigned char raw[sizeof(T)] = {};
    std::size_t got = forms::Get(file_number, raw, sizeof raw);
    field = field_at<T>(raw, 0);
    return got;
}

BitmapInfoHeader decode_info(const unsigned char* b) {
    return {
        field_at<std::int32_t>(b, 0),  field_at<std::int32_t>(b, 4),  field_at<std::int32_t>(b, 8),
        field_at<std::int16_t>(b, 12), field_at<std::int16_t>(b, 14), field_at<std::int32_t>(b, 16),
        field_at<std::int32_t>(b, 20), field_at<std::int32_t>(b, 24), field_at<std::int32_t>(b, 28),
        field_at<std::int32_t>(b, 32), field_at<std::int32_t>(b, 36)};
}

} // namespace

std::int16_t bytes_per_pixel(std::int16_t bit_count) {
    return static_cast<std::int16_t>(std::nearbyint(bit_count / 8.0));
}

Bitmap read_bitmap(int file_number, forms::LargeBuffer storage) {
    Bitmap b;
    long long read_so_far = 0;
    read_so_far += get_field(file_number, b.file.bfType);
    read_so_far += get_field(file_number, b.file.bfSize);
    read_so_far += get_field(file_number, b.file.bfReserved1);
    read_so_far += get_field(file_number, b.file.bfReserved2);
    read_so_far += get_field(file_number, b.file.bfOffBits);

    unsigned char info[40] = {};
    read_so_far += forms::Get(file_number, info, sizeof info);
    b.info = decode_info(info);

    const long long length = forms::LOF(file_number);
    if (b.info.biBitCount < 24 && b.info.biClrUsed > 0) {
        // The colour table is read past and not used, a piece at a time so that no memory of
        // its size is needed; no more than the file holds.
        long long left =
            std::clamp(4LL * b.info.biClrUsed, 0LL, std::max(0LL, length - read_so_far));
        unsigned char piece[4096];
        while (left > 0) {
            const std::size_t got =
                forms::Get(file_number, piece,
                           static_cast<std::size_t>(std::min<long long>(left, sizeof piece)));
            if (got == 0) break;
            left -= static_cast<long long>(got);
            read_so_far += static_cast<long long>(got);
        }
    }
    const long long remaining = std::max(0LL, length - read_so_far);

    // Pixels only from a 24-bit file that holds every byte its header promises; any other
    // depth would not match the three bytes per pixel that the upload takes.
    if (b.info.biBitCount != 24 || b.info.biWidth <= 0 || b.info.biHeight <= 0) return b;
    const long long row_bytes = 1LL * bytes_per_pixel(b.info.biBitCount) * b.info.biWidth;
    const long long stride = (row_bytes + 3) & ~3LL;
    const long long count = stride * b.info.biHeight;
    if (count > std::numeric_limits<std::int32_t>::max() || count > remaining) return b;
    b.pixel_data = std::move(storage); // whatever it holds is read over
    try {
        b.pixel_data.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        forms::LargeBuffer().swap(b.pixel_data); // no memory for the pixels: none are read
        return b;
    }
    if (forms::Get(file_number, b.pixel_data.data(), b.pixel_data.size()) != b.pixel_data.size())
        forms::LargeBuffer().swap(b.pixel_data);
    return b;
}

} // namespace viewer
