#include "platform/forms/save_picture.h"

#include "platform/forms/files.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace forms {
namespace {

constexpr std::size_t kHeaderBytes = 14 + 40;

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void put_headers(std::uint8_t* h, int width, int height, std::uint32_t image_bytes) {
    std::fill(h, h + kHeaderBytes, std::uint8_t{0});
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
}

// The whole file, headers and rows, laid out in `image`.
bool bmp_image(const StdPicture& picture, LargeBuffer& image) {
    int width = 0, height = 0;
    picture.header_size(width, height);
    if (width <= 0 || height <= 0) return false;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    const std::size_t stride = (row_bytes + 3) & ~std::size_t{3};
    if (stride * height > UINT32_MAX - kHeaderBytes) return false;
    const std::size_t image_bytes = stride * static_cast<std::size_t>(height);
    image.resize(kHeaderBytes + image_bytes);
    put_headers(image.data(), width, height, static_cast<std::uint32_t>(image_bytes));
    return picture.bmp_rows(image.data() + kHeaderBytes, stride);
}

} // namespace

bool SavePicture(const StdPicture& picture, const std::string& path, LargeBuffer& image) {
    try {
        if (!bmp_image(picture, image)) return false; // no file for a picture that fails
    } catch (const std::bad_alloc&) {
        return false; // nor when the memory for the file's bytes cannot be had
    }
    int file_number = FreeFile();
    if (!OpenForWriting(path, file_number)) return false;
    bool saved = Put(file_number, image.data(), image.size());
    saved = Close(file_number) && saved;
    if (!saved) Kill(path); // no part of a file is left behind
    return saved;
}

bool SavePicture(const StdPicture& picture, const std::string& path) {
    LargeBuffer image;
    return SavePicture(picture, path, image);
}

} // namespace forms
