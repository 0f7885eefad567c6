#include "platform/forms/save_picture.h"

#include "platform/forms/files.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace forms {
namespace {

constexpr std::size_t kHeaderBytes = 14 + 40;
constexpr std::size_t kChunkBytes = 1 << 20; // rows are written about a megabyte at a time

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint8_t> bmp_headers(int width, int height, std::size_t stride) {
    std::vector<std::uint8_t> h(kHeaderBytes, 0);
    auto image_bytes = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height));
    h[0] = 'B';
    h[1] = 'M';
    put32(&h[2], static_cast<std::uint32_t>(kHeaderBytes) + image_bytes); // bfSize
    put32(&h[10], kHeaderBytes);                                          // bfOffBits
    put32(&h[14], 40);                                                    // biSize
    put32(&h[18], static_cast<std::uint32_t>(width));
    put32(&h[22], static_cast<std::uint32_t>(height)); // positive: bottom-up rows
    put16(&h[26], 1);                                  // biPlanes
    put16(&h[28], 24);                                 // biBitCount
    put32(&h[34], image_bytes);                        // biSizeImage; compression 0 (none)
    return h;
}

bool write_bmp(const StdPicture& picture, int file_number) {
    const int width = picture.width();
    const int height = picture.height();
    const std::vector<std::uint8_t>& rgb = picture.rgb();
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    const std::size_t stride = (row_bytes + 3) & ~std::size_t{3};
    if (width <= 0 || height <= 0 || rgb.size() < row_bytes * height) return false;
    if (stride * height > UINT32_MAX - kHeaderBytes) return false;

    std::vector<std::uint8_t> header = bmp_headers(width, height, stride);
    if (!Put(file_number, header.data(), header.size())) return false;

    const std::size_t rows_per_chunk = std::max<std::size_t>(1, kChunkBytes / stride);
    std::vector<std::uint8_t> chunk;
    for (int y = height - 1; y >= 0;) {
        chunk.assign(std::min<std::size_t>(rows_per_chunk, y + 1) * stride, 0);
        for (std::uint8_t* out = chunk.data(); out < chunk.data() + chunk.size(); --y) {
            const std::uint8_t* in = rgb.data() + row_bytes * y;
            for (int x = 0; x < width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            out += stride - row_bytes;
        }
        if (!Put(file_number, chunk.data(), chunk.size())) return false;
    }
    return true;
}

} // namespace

bool SavePicture(const StdPicture& picture, const std::string& path) {
    const bool was_decoded = picture.decoded();
    bool saved = false;
    if (picture.width() > 0 && picture.height() > 0) { // no file for a picture that fails
        int file_number = FreeFile();
        saved = OpenForWriting(path, file_number) && write_bmp(picture, file_number);
        Close(file_number);
    }
    if (!was_decoded) picture.release();
    return saved;
}

} // namespace forms
