// A plain 8-bit RGB image and the few helpers the image maker shares.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator-(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Rgb operator*(Rgb a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}
inline Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
inline Rgb mix(Rgb a, Rgb b, float t) {
    return a + (b - a) * t;
}

// 0..255 sRGB components, as written in code, to 0..1.
inline Rgb rgb8(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f};
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // RGB, row by row from the top

    Image() = default;
    Image(int w, int h, Rgb fill = {}) : width(w), height(h), pixels(std::size_t(w) * h * 3) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) set(x, y, fill);
    }

    std::uint8_t* at(int x, int y) { return &pixels[(std::size_t(y) * width + x) * 3]; }
    const std::uint8_t* at(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 3]; }

    Rgb get(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return rgb8(p[0], p[1], p[2]);
    }

    // Stores a 0..1 colour, rounded and clamped.
    void set(int x, int y, Rgb c) {
        std::uint8_t* p = at(x, y);
        p[0] = to_byte(c.r);
        p[1] = to_byte(c.g);
        p[2] = to_byte(c.b);
    }

    // Lays colour c over the pixel with coverage a (0..1); outside pixels are ignored.
    void blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
        set(x, y, mix(get(x, y), c, std::min(a, 1.0f)));
    }

    static std::uint8_t to_byte(float v) {
        return std::uint8_t(std::clamp(std::lround(v * 255.0f), 0L, 255L));
    }
};

// Signed distance from point (px, py) to a rectangle with rounded corners of radius r;
// negative inside.
inline float round_rect_distance(float px, float py, float x0, float y0, float x1, float y1,
                                 float r) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float qx = std::fabs(px - cx) - ((x1 - x0) / 2 - r);
    const float qy = std::fabs(py - cy) - ((y1 - y0) / 2 - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Coverage of the pixel (x, y) by a shape whose signed distance at its centre is d.
inline float cover_from_distance(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Fills a rounded rectangle (pixel edges x0..x1, y0..y1) with anti-aliased edges.
inline void fill_round_rect(Image& img, float x0, float y0, float x1, float y1, float r, Rgb c) {
    for (int y = std::max(0, int(y0) - 1); y < std::min(img.height, int(y1) + 2); ++y)
        for (int x = std::max(0, int(x0) - 1); x < std::min(img.width, int(x1) + 2); ++x)
            img.blend(
                x, y, c,
                cover_from_distance(round_rect_distance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r)));
}

// Binary PPM (P6, maxval 255). Throws std::runtime_error on failure.
void write_ppm(const Image& img, const std::string& path);

// Halves both sides, each output pixel the mean of a 2x2 block.
Image downsample_half(const Image& img);

} // namespace tools
