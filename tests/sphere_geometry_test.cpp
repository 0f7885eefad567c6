// The panorama sphere's geometry as the display list receives it: bands, columns, poles,
// texture coordinates, orientation of the image and winding of the quads.
#include "viewer/sphere_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using viewer::sphere::Vertex;

struct Recorder {
    std::vector<std::vector<Vertex>> bands;
    int open_bands = 0;
    void begin_band() {
        bands.emplace_back();
        ++open_bands;
    }
    void vertex(const Vertex& v) { bands.back().push_back(v); }
    void end_band() { --open_bands; }
};

const Recorder& sphere() {
    static Recorder r = [] {
        Recorder rec;
        viewer::sphere::emit(rec);
        return rec;
    }();
    return r;
}

// Vertex of column j on the band's upper (true) or lower ring.
const Vertex& at(int band, int column, bool upper) {
    return sphere().bands[band][2 * column + (upper ? 0 : 1)];
}

std::array<double, 3> pos(const Vertex& v) {
    return {v.x, v.y, v.z};
}
double length(std::array<double, 3> p) {
    return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
}

TEST(SphereGeometry, ThirtyTwoBandsOfSixtyFiveColumnPairs) {
    const Recorder& r = sphere();
    EXPECT_EQ(r.open_bands, 0);
    ASSERT_EQ(r.bands.size(), 32u);
    for (const auto& band : r.bands) EXPECT_EQ(band.size(), 130u);
}

TEST(SphereGeometry, EveryVertexLiesOnTheSphereOfRadius8000WithPolesAtPlusMinus8000) {
    for (const auto& band : sphere().bands)
        for (const Vertex& v : band) EXPECT_NEAR(length(pos(v)), 8000.0, 0.01);
    for (int j = 0; j <= 64; ++j) {
        EXPECT_NEAR(at(0, j, false).y, -8000.0, 1e-3) << "column " << j;
        EXPECT_NEAR(at(31, j, true).y, 8000.0, 1e-3) << "column " << j;
    }
}

TEST(SphereGeometry, TextureCoordinatesStepByColumnAndRing) {
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j <= 64; ++j) {
            SCOPED_TRACE(testing::Message() << "band " << i << " column " << j);
            EXPECT_EQ(at(i, j, true).s, j / 64.0f);
            EXPECT_EQ(at(i, j, false).s, j / 64.0f);
            EXPECT_EQ(at(i, j, true).t, (i + 1) / 32.0f);
            EXPECT_EQ(at(i, j, false).t, i / 32.0f);
        }
}

TEST(SphereGeometry, NeighbouringBandsShareTheirRingAndTheSeamCloses) {
    for (int i = 0; i + 1 < 32; ++i)
        for (int j = 0; j <= 64; ++j) {
            const Vertex& up = at(i, j, true);
            const Vertex& down = at(i + 1, j, false);
            EXPECT_EQ(up.x, down.x);
            EXPECT_EQ(up.y, down.y);
            EXPECT_EQ(up.z, down.z);
        }
    for (int i = 0; i < 32; ++i) {
        const Vertex& first = at(i, 0, true);
        const Vertex& last = at(i, 64, true);
        EXPECT_NEAR(first.x, last.x, 1e-3);
        EXPECT_NEAR(first.z, last.z, 1e-3);
        EXPECT_EQ(first.s, 0.0f);
        EXPECT_EQ(last.s, 1.0f);
    }
}

// On the equator the image's left edge faces +X, a quarter across +Z, half across -X and
// three quarters across -Z; the rows climb from the bottom (t = 0) to the top.
TEST(SphereGeometry, ImageWrapsFromPlusXThroughPlusZAndClimbsBottomToTop) {
    struct Case {
        int column;
        std::array<double, 3> direction;
    };
    for (Case c :
         {Case{0, {1, 0, 0}}, Case{16, {0, 0, 1}}, Case{32, {-1, 0, 0}}, Case{48, {0, 0, -1}}}) {
        const Vertex& v = at(15, c.column, true); // the upper ring of band 15 is the equator
        EXPECT_EQ(v.t, 0.5f);
        EXPECT_EQ(v.s, c.column / 64.0f);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(pos(v)[k], 8000 * c.direction[k], 1e-2);
    }
    for (int i = 0; i < 32; ++i) EXPECT_LT(at(i, 5, false).y, at(i, 5, true).y);
}

// Seen from the centre, every quad (upper j, lower j, lower j+1, upper j+1) runs
// counter-clockwise, so the inside of the sphere is its front side.
TEST(SphereGeometry, QuadsFaceTheCentre) {
    auto sub = [](std::array<double, 3> a, std::array<double, 3> b) {
        return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    };
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 64; ++j) {
            auto A = pos(at(i, j, true)), B = pos(at(i, j, false));
            auto C = pos(at(i, j + 1, false)), D = pos(at(i, j + 1, true));
            // In the bottom band B and C meet at the pole: take the other three corners.
            auto a = A, b = i == 0 ? C : B, c = i == 0 ? D : C;
            auto u = sub(b, a), w = sub(c, a);
            std::array<double, 3> n = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                       u[0] * w[1] - u[1] * w[0]};
            double facing = n[0] * (a[0] + b[0] + c[0]) + n[1] * (a[1] + b[1] + c[1]) +
                            n[2] * (a[2] + b[2] + c[2]);
            EXPECT_LT(facing, 0) << "band " << i << " column " << j;
        }
}

} // namespace
