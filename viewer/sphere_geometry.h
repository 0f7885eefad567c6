// The panorama sphere: 32 latitude bands of 65 column pairs, radius 8000, the texture's
// left edge toward +X and its bottom row at the lowest point.
#pragma once

#include <cmath>

namespace viewer::sphere {

inline constexpr double kPi = 3.14159265358979;
inline constexpr int kSegments = 64;
inline constexpr int kRadius = 80;
inline constexpr int kOutputFactor = 100;

struct Vertex {
    float s, t;    // texture coordinates
    float x, y, z; // position in model units
};

// Emits the sphere band by band, from the bottom up: sink.begin_band(), then for each
// column the upper vertex and the lower vertex, then sink.end_band(). Everything is worked
// out in double precision and becomes single precision only when handed over.
template <typename Sink> void emit(Sink& sink) {
    const double pi = kPi;
    const int n = kSegments;
    const int r = kRadius;
    const double two_pi = 2 * pi;
    const double half_pi = pi / 2;
    auto vertex = [&](double phi, double lambda, double s, double t) {
        return Vertex{static_cast<float>(s), static_cast<float>(t),
                      static_cast<float>(kOutputFactor * (r * (std::cos(phi) * std::cos(lambda)))),
                      static_cast<float>(kOutputFactor * (r * std::sin(phi))),
                      static_cast<float>(kOutputFactor * (r * (std::cos(phi) * std::sin(lambda))))};
    };
    const double last_band = n / 2.0 - two_pi / n;
    for (int i = 0; i <= last_band; ++i) {
        double phi0 = ((i * two_pi) / n) - half_pi;
        double phi1 = (((i + 1) * two_pi) / n) - half_pi;
        sink.begin_band();
        for (int j = 0; j <= n; ++j) {
            double lambda = (j * two_pi) / n;
            double s = static_cast<double>(j) / n;
            sink.vertex(vertex(phi1, lambda, s, (2.0 * (i + 1)) / n));
            sink.vertex(vertex(phi0, lambda, s, (2.0 * i) / n));
        }
        sink.end_band();
    }
}

} // namespace viewer::sphere
