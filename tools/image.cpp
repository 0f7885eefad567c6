/*
 * Writes images as binary PPM files and halves their size by averaging 2×2 blocks.
 */
#include "image.h"

#include <fstream>
#include <stdexcept>

namespace tools {

void write_ppm(const Image& img, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << img.width << ' ' << img.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(img.pixels.data()), std::streamsize(img.pixels.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

Image downsample_half(const Image& img) {
    Image out(img.width / 2, img.height / 2);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int sum = img.at(2 * x, 2 * y)[c] + img.at(2 * x + 1, 2 * y)[c] +
                                img.at(2 * x, 2 * y + 1)[c] + img.at(2 * x + 1, 2 * y + 1)[c];
                // Adding 2 rounds the mean of four to the nearest value: a sum of 5 gives 1 and a
                // sum of 7 gives 2; with an odd side, the last row or column is dropped.
                out.at(x, y)[c] = std::uint8_t((sum + 2) / 4);
            }
        }
    }
    return out;
}

} // namespace tools
