// Small vector type and seeded gradient noise for the panorama painter.
// Everything here is pure arithmetic on integers and floats, so the pictures come out the
// same on every run and every machine with IEEE floats.
#pragma once

#include <cmath>
#include <cstdint>

namespace tools {

struct V3 {
    float x = 0, y = 0, z = 0;
};

inline V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(V3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 normalize(V3 a) {
    return a * (1.0f / std::sqrt(dot(a, a)));
}

inline float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float smoothstep(float e0, float e1, float v) {
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

inline std::uint32_t hash32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline std::uint32_t hash3(int x, int y, int z, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9e3779b9U;
    h = hash32(h ^ std::uint32_t(x) * 0x8da6b343U);
    h = hash32(h ^ std::uint32_t(y) * 0xd8163841U);
    h = hash32(h ^ std::uint32_t(z) * 0xcb1ab31fU);
    return h;
}

// Uniform in [0, 1) from a hash.
inline float unit(std::uint32_t h) {
    return float(h >> 8) * (1.0f / 16777216.0f);
}

// Improved Perlin noise: gradients picked by hash from the 12 cube-edge directions.
// Output is roughly in [-1, 1].
inline float perlin(V3 p, std::uint32_t seed) {
    const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    const float x = p.x - fx, y = p.y - fy, z = p.z - fz;
    auto fade = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    auto grad = [&](int dx, int dy, int dz) {
        const std::uint32_t h = hash3(ix + dx, iy + dy, iz + dz, seed) & 15;
        const float u = h < 8 ? x - dx : y - dy;
        const float v = h < 4 ? y - dy : (h == 12 || h == 14 ? x - dx : z - dz);
        return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
    };
    const float u = fade(x), v = fade(y), w = fade(z);
    const float x00 = lerp(grad(0, 0, 0), grad(1, 0, 0), u);
    const float x10 = lerp(grad(0, 1, 0), grad(1, 1, 0), u);
    const float x01 = lerp(grad(0, 0, 1), grad(1, 0, 1), u);
    const float x11 = lerp(grad(0, 1, 1), grad(1, 1, 1), u);
    return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

// Turns the sample point between octaves so the lattice of one octave does not line up with
// the next (an orthonormal matrix scaled by the lacunarity 2).
inline V3 next_octave(V3 p) {
    return {1.6f * p.x - 1.2f * p.z, 2.0f * p.y, 1.2f * p.x + 1.6f * p.z};
}

// Fractal sum of noise. A fractional octave count fades the last octave in, which lets the
// caller drop detail smoothly where a pixel covers more than the finest octave.
inline float fbm(V3 p, float octaves, std::uint32_t seed, float gain = 0.5f) {
    float sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < 10 && octaves > float(i); ++i) {
        const float w = octaves - float(i) < 1 ? octaves - float(i) : 1.0f;
        sum += amp * w * perlin(p, seed + std::uint32_t(i) * 101);
        norm += amp;
        amp *= gain;
        p = next_octave(p);
    }
    return norm > 0 ? sum / norm * 1.6f : 0.0f;
}

// Ridged fractal: sharp crests where the noise crosses zero, for mountain ranges.
// Output is in [0, 1], higher on the crests.
inline float ridged(V3 p, float octaves, std::uint32_t seed) {
    float sum = 0, amp = 1, norm = 0, prev = 1;
    for (int i = 0; i < 10 && octaves > float(i); ++i) {
        const float w = octaves - float(i) < 1 ? octaves - float(i) : 1.0f;
        float n = 1 - std::fabs(perlin(p, seed + std::uint32_t(i) * 131));
        n *= n;
        sum += amp * w * n * prev;
        prev = clamp01(n * 1.6f);
        norm += amp;
        amp *= 0.5f;
        p = next_octave(p);
    }
    return norm > 0 ? sum / norm : 0.0f;
}

} // namespace tools
