// The panorama: a mountain lake in the afternoon, seen from a grassy point on its shore.
//
// Every pixel is painted from its viewing direction (longitude, latitude), so the picture
// wraps around without a seam and round things come out round on the sphere. Functions
// of longitude alone sample noise on a circle for the same reason. Colours are worked out
// as linear light, tone mapped per sample and averaged over a grid of samples per pixel.
#include "images.h"
#include "noise.h"

#include <atomic>
#include <thread>

namespace tools {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.0f;

constexpr float kSunAz = 62 * kDeg;
constexpr float kSunEl = 17 * kDeg;
constexpr float kSunRadius = 0.75f * kDeg;
constexpr float kLandAz = kSunAz + 170 * kDeg; // the meadow lies opposite the sun
constexpr float kEyeHeight = 1.7f;             // metres above the water

const V3 kSun = {std::cos(kSunEl) * std::cos(kSunAz), std::sin(kSunEl),
                 std::cos(kSunEl) * std::sin(kSunAz)};
const Rgb kSunLight = Rgb{1.0f, 0.86f, 0.68f} * 3.0f;
const Rgb kSkyLight = {0.30f, 0.40f, 0.58f};
const Rgb kZenith = {0.075f, 0.19f, 0.52f};
const Rgb kHorizon = {0.58f, 0.70f, 0.86f};
const Rgb kWarm = {1.0f, 0.72f, 0.42f};

V3 direction(float az, float el) {
    const float c = std::cos(el);
    return {c * std::cos(az), std::sin(el), c * std::sin(az)};
}

// A point on a circle in noise space: noise sampled along it is periodic in longitude.
V3 ring(float az, float radius, float z = 0) {
    return {radius * std::cos(az), z, radius * std::sin(az)};
}

float angle_between(V3 a, V3 b) {
    return std::acos(std::fmin(1.0f, dot(a, b)));
}

// Sky without clouds: the blue gradient, the sun and its glow.
Rgb sky_base(V3 d) {
    const float el = std::asin(std::fmax(d.y, 0.0f));
    Rgb c = mix(kHorizon, kZenith, 1 - std::exp(-el * 2.6f));
    c = c + Rgb{0.10f, 0.10f, 0.09f} * std::exp(-el * 22); // pale haze along the horizon

    const float a = angle_between(d, kSun);
    const float near_horizon = std::exp(-el * 5);
    c = c + kWarm * (0.30f * std::exp(-a * 2.2f) * (0.4f + near_horizon));
    c = c + kWarm * (0.9f * std::exp(-a * 11)) +
        Rgb{1.0f, 0.9f, 0.75f} * (2.5f * std::exp(-a * 70));
    if (a < kSunRadius * 1.3f) {
        const float edge = smoothstep(kSunRadius * 1.05f, kSunRadius * 0.9f, a);
        const float limb = 1 - 0.25f * (a / kSunRadius) * (a / kSunRadius);
        c = c + Rgb{1.0f, 0.95f, 0.85f} * (40 * edge * limb);
    }
    return c;
}

// Where the horizon haze and the mountains' aerial perspective take their colour from.
Rgb haze_colour(float az) {
    return sky_base(direction(az, 1.2f * kDeg)) * 0.97f;
}

struct Painter {
    float pixel; // angle covered by one pixel, for choosing how much detail to draw

    Rgb sky(V3 d) const;
    Rgb above_water(float az, float el) const;
    Rgb below_horizon(float az, float el) const;
    Rgb radiance(float az, float el) const;
};

// Octave count so that the finest octave of noise with base frequency f stays wider than
// the footprint of a pixel.
float octaves_for(float f, float footprint, float most) {
    return std::fmax(1.0f, std::fmin(most, std::log2(1.0f / (f * footprint * 2.5f)) + 1));
}

// Sky with soft cumulus clouds on a flat layer overhead; clouds thin out toward the
// horizon haze and toward the zenith, where the sphere's pole is.
Rgb Painter::sky(V3 d) const {
    Rgb c = sky_base(d);
    if (d.y < 0.02f) return c;
    const float fade = smoothstep(0.02f, 0.22f, d.y) * (1 - smoothstep(0.975f, 0.997f, d.y));
    if (fade <= 0) return c;

    const float px = d.x / d.y, pz = d.z / d.y; // on the cloud layer, one unit up
    const float f = 0.42f;
    const float oct = octaves_for(f, pixel / (d.y * d.y), 7);
    const V3 p = {px * f + 5.0f, 0.37f, pz * f - 3.0f}; // placed to leave the sun clear
    const float broad = fbm({px * 0.09f, 5.5f, pz * 0.09f}, 3, 71);
    const float thin = 0.55f * smoothstep(0.70f, 0.985f, d.y); // fewer clouds overhead
    const float n = fbm(p, oct, 17) + 0.45f * broad - thin;
    const float cover = smoothstep(0.02f, 0.55f, n) * fade;
    if (cover <= 0.001f) return c;

    // Brighter on the edges that face the sun, greyer in the thick middle.
    const V3 toward = {kSun.x * 0.12f, 0, kSun.z * 0.12f};
    const float n2 = fbm(p + toward, std::fmin(oct, 5.0f), 17) + 0.45f * broad - thin;
    const float lit = clamp01(0.62f + (n - n2) * 3.2f) * (1 - 0.35f * smoothstep(0.35f, 0.9f, n));
    Rgb cloud = mix(Rgb{0.42f, 0.47f, 0.60f}, Rgb{1.08f, 1.02f, 0.95f}, lit);
    const float a = angle_between(d, kSun);
    cloud = cloud + kWarm * ((1.2f * std::exp(-a * 9)) * (1.1f - cover)); // silver lining
    cloud =
        mix(cloud, haze_colour(std::atan2(d.z, d.x)), 0.55f * (1 - smoothstep(0.02f, 0.3f, d.y)));
    return mix(c, cloud, cover);
}

// Elevation of the far shore of the lake, just below the horizon.
float shore(float az) {
    return -(0.18f + 0.30f * (0.5f + 0.5f * fbm(ring(az, 2.2f), 3, 5))) * kDeg;
}

float far_top(float az) {
    const float mass = clamp01(0.55f + 0.6f * fbm(ring(az, 1.1f), 3, 11));
    const float peaks = ridged(ring(az, 2.2f), 4, 12);
    const float detail = fbm(ring(az, 11.0f), 5, 13);
    return (1.5f + 17.0f * mass * mass * std::pow(peaks, 1.6f) + 0.9f * detail) * kDeg;
}

float mid_top(float az) {
    const float h = 0.5f + 0.5f * fbm(ring(az, 2.6f, 4.0f), 6, 21);
    return (0.5f + 6.0f * h * h) * kDeg;
}

// Presence of the forested hills on the near side of the far shore: 0 leaves a gap that
// shows the lake running right up to the distant ridges.
float near_presence(float az) {
    return smoothstep(-0.25f, 0.1f, fbm(ring(az, 1.0f), 3, 31));
}

// Conifer silhouettes along the near hills: one tree per cell around the circle.
float tree_line(float az) {
    constexpr int kCells = 900;
    const float u = az / (2 * kPi) * kCells;
    const int cell = int(std::floor(u));
    float top = 0;
    for (int i = cell - 1; i <= cell + 1; ++i) {
        const int k = ((i % kCells) + kCells) % kCells;
        const std::uint32_t h = hash3(k, 3, 7, 41);
        const float centre = float(i) + 0.5f + 0.6f * (unit(h) - 0.5f);
        const float height = 0.10f + 0.30f * unit(hash32(h));
        const float spike = height * (1 - std::fabs(u - centre) / 1.1f);
        top = std::fmax(top, spike);
    }
    return top * kDeg;
}

float near_top(float az) {
    const float presence = near_presence(az);
    if (presence <= 0) return -1;
    const float h = 0.5f + 0.5f * fbm(ring(az, 4.5f, 7.0f), 5, 33);
    return shore(az) + ((0.25f + 2.1f * h) * kDeg + tree_line(az)) * presence;
}

// Sunlight on a hillside at longitude az whose relief has the gradient (gx, gy) across and
// up the picture. The face looks toward the viewer and tilts upward by `tilt`, so ranges seen
// against the sun show their shaded side.
float face_light(float az, float gx, float gy, float tilt) {
    const V3 toward = {-std::cos(az), 0, -std::sin(az)};
    const V3 right = {-std::sin(az), 0, std::cos(az)};
    const V3 up = {0, 1, 0};
    const V3 n = normalize(toward + up * tilt - right * gx - up * gy);
    return std::fmax(0.0f, dot(n, kSun));
}

Rgb lit(Rgb albedo, float light) {
    return albedo * (kSunLight * light + kSkyLight);
}

// Relief noise at a point of a hillside and its gradient, from central differences.
struct Relief {
    float h, gx, gy;
};
template <typename F> Relief relief(F&& height, float az, float el, float step) {
    const float h = height(az, el);
    return {h, (height(az + step, el) - height(az - step, el)) / (2 * step),
            (height(az, el + step) - height(az, el - step)) / (2 * step)};
}

Rgb far_range(float az, float el, float top) {
    const float base = shore(az);
    const float f = 32; // noise cells per radian
    auto height = [&](float a, float e) { return ridged(ring(a, f, e * f), 5, 14) / f; };
    const Relief r = relief(height, az, el, 0.12f / f);
    const float light = face_light(az, r.gx * 3.0f, r.gy * 3.0f - 0.3f, 0.9f);
    const float t = r.h * f;
    const float snowline = (7.5f + 2.0f * fbm(ring(az, 3.0f), 3, 15)) * kDeg;
    const float steep = clamp01(std::fabs(r.gx) * 2.5f);
    const float snow = smoothstep(-0.4f * kDeg, 0.4f * kDeg,
                                  el + (t - 0.45f) * 3.0f * kDeg - snowline - steep * 1.5f * kDeg);
    const float forest = 1 - smoothstep(1.5f * kDeg, 4.0f * kDeg, el - base + t * 1.5f * kDeg);
    Rgb albedo = mix(Rgb{0.10f, 0.095f, 0.09f}, Rgb{0.035f, 0.055f, 0.04f}, forest);
    albedo = mix(albedo, Rgb{0.85f, 0.88f, 0.93f}, snow);
    const Rgb col = lit(albedo * (0.75f + 0.5f * t), light);
    const float height_up = clamp01((el - base) / std::fmax(top - base, 1e-4f));
    return mix(col, haze_colour(az), 0.42f - 0.14f * height_up);
}

Rgb mid_hills(float az, float el, float top) {
    const float base = shore(az);
    const float f = 70;
    auto height = [&](float a, float e) { return fbm(ring(a, f, e * f), 5, 23) / f; };
    const Relief r = relief(height, az, el, 0.15f / f);
    const float light = face_light(az, r.gx * 1.5f, r.gy * 1.5f, 0.7f);
    const float patch = fbm(ring(az, 300, el * 300), 3, 24);
    const Rgb albedo =
        mix(Rgb{0.035f, 0.07f, 0.04f}, Rgb{0.08f, 0.10f, 0.05f}, clamp01(0.5f + 0.8f * patch));
    const float height_up = clamp01((el - base) / std::fmax(top - base, 1e-4f));
    return mix(lit(albedo, light), haze_colour(az), 0.30f - 0.08f * height_up);
}

Rgb near_hills(float az, float el) {
    const float f = 420; // tree crowns
    auto height = [&](float a, float e) { return fbm(ring(a, f, e * f * 0.7f), 4, 35) / f; };
    const Relief r = relief(height, az, el, 0.2f / f);
    const float light = face_light(az, r.gx * 1.2f, r.gy * 1.2f, 0.6f);
    const float patch = fbm(ring(az, 40, el * 40), 3, 36);
    const Rgb albedo =
        mix(Rgb{0.02f, 0.045f, 0.02f}, Rgb{0.05f, 0.075f, 0.03f}, clamp01(0.5f + patch));
    return mix(lit(albedo, light * (0.8f + 0.4f * r.h * f)), haze_colour(az), 0.10f);
}

// Everything from the far shore upward: hills in three ranges and the sky.
Rgb Painter::above_water(float az, float el) const {
    const float s = shore(az);
    Rgb c;
    if (el < near_top(az)) {
        c = near_hills(az, el);
    } else if (float mt = shore(az) + mid_top(az); el < mt) {
        c = mid_hills(az, el, mt);
    } else if (float ft = far_top(az); el < ft) {
        c = far_range(az, el, ft);
    } else {
        return sky(direction(az, el));
    }
    // Mist lying on the water along the far shore.
    const float mist = 0.35f * std::exp(-(el - s) / (0.5f * kDeg));
    return mix(c, haze_colour(az), mist);
}

// The lake and the meadow the viewer stands on.
Rgb Painter::below_horizon(float az, float el) const {
    const V3 d = direction(az, el);
    const float t = kEyeHeight / -d.y;
    const float px = d.x * t, pz = d.z * t;
    const float dist = std::fmax(t * std::cos(el), 1e-4f);
    const float footprint = pixel * t / std::fmax(-d.y, 1e-3f);
    const float detail = 1 - smoothstep(60 * kDeg, 86 * kDeg, -el); // calm toward the nadir

    // Shore of the meadow, as a distance that depends on the direction plus a ragged edge.
    const float sector =
        smoothstep(0.15f, 0.9f, std::cos(az - kLandAz) + 0.25f * fbm(ring(az, 1.2f), 2, 52));
    const float reach = 1.2f + 1.6f * (0.5f + 0.5f * fbm(ring(az, 1.7f), 3, 51)) + 22 * sector;
    const float ragged =
        0.08f * fbm({px * 0.3f, 1.3f, pz * 0.3f}, 4, 53) +
        0.05f * fbm({px * 1.1f, 1.9f, pz * 1.1f}, octaves_for(1.1f, footprint, 4), 54);
    const float edge = dist / reach + ragged * detail;
    const float inland = (1 - edge) * reach; // metres from the waterline, negative in the lake
    const Rgb ground_light = kSunLight * std::sin(kSunEl) + kSkyLight;

    if (edge < 1) {
        const float oct = octaves_for(0.12f, footprint, 8);
        const float big = fbm({px * 0.12f, 2.1f, pz * 0.12f}, oct, 61) * (0.4f + 0.6f * detail);
        const float dry = fbm({px * 0.05f, 3.3f, pz * 0.05f}, 3, 63);
        const float fine =
            fbm({px * 3.0f, 4.2f, pz * 3.0f}, std::fmax(0.0f, oct - 4.6f), 62) * detail;
        Rgb grass =
            mix(Rgb{0.042f, 0.080f, 0.020f}, Rgb{0.095f, 0.130f, 0.035f}, clamp01(0.5f + big));
        grass = mix(grass, Rgb{0.15f, 0.14f, 0.06f}, 0.5f * smoothstep(0.1f, 0.6f, dry));
        // Blades stand upright, so near the viewer they show as streaks running straight
        // away from the feet: noise stretched along the radius.
        const float blades = fbm(ring(az, 260, std::log(dist) * 18), 3, 66) *
                             (1 - smoothstep(3.0f, 7.0f, dist)) *
                             (1 - smoothstep(45 * kDeg, 65 * kDeg, -el));
        grass = grass * (0.85f + 0.3f * fine) * (1 + 0.35f * blades);
        // A few small flowers near the viewer.
        const float cell = 0.35f;
        const float fx = std::floor(px / cell), fz = std::floor(pz / cell);
        const std::uint32_t h = hash3(int(fx), int(fz), 0, 71);
        const float cx = (fx + 0.2f + 0.6f * unit(h)) * cell;
        const float cz = (fz + 0.2f + 0.6f * unit(hash32(h))) * cell;
        const float r = std::hypot(px - cx, pz - cz);
        const float radius = 0.018f;
        const float cover = smoothstep(radius + footprint, radius - footprint * 0.5f, r) *
                            smoothstep(0.045f, 0.015f, footprint) *
                            (1 - smoothstep(40 * kDeg, 62 * kDeg, -el)) *
                            float(unit(h ^ 0x55u) < 0.3f);
        const float kind = unit(hash32(h ^ 0x1234u));
        const Rgb petal = kind < 0.5f   ? Rgb{0.70f, 0.68f, 0.60f}
                          : kind < 0.8f ? Rgb{0.70f, 0.52f, 0.06f}
                                        : Rgb{0.32f, 0.20f, 0.50f};
        grass = mix(grass, petal, cover);
        // Sand and pebbles where the meadow meets the water, darker where wet.
        const float pebbles = fbm({px * 6.0f, 5.7f, pz * 6.0f}, std::fmax(1.0f, oct - 5.5f), 64);
        const float sand = smoothstep(0.45f, 0.2f, inland + 0.25f * big);
        const Rgb beach = mix(Rgb{0.17f, 0.145f, 0.105f}, Rgb{0.085f, 0.078f, 0.062f},
                              smoothstep(0.15f, 0.0f, inland)) *
                          (0.8f + 0.4f * pebbles * detail);
        return mix(grass, beach, sand) * ground_light;
    }

    // Water: small wind ripples tilt the surface; their fine octaves drop out with distance,
    // so the far water turns into a calm mirror instead of aliasing.
    const float f = 0.9f;
    const float oct = octaves_for(f, footprint, 5);
    const float e = 0.04f;
    auto wave = [&](float x, float z) { return fbm({x * f * 0.35f, 9.1f, z * f * 1.6f}, oct, 81); };
    const float amp = 0.0045f * detail * (0.3f + 1.0f * std::exp(-dist / 50));
    const float sx = amp * (wave(px + e, pz) - wave(px - e, pz)) / (2 * e);
    const float sz = amp * (wave(px, pz + e) - wave(px, pz - e)) / (2 * e);
    const V3 n = normalize({-sx, 1, -sz});
    V3 r = d - n * (2 * dot(d, n));
    r.y = std::fmax(r.y, 0.0005f);
    r = normalize(r);
    const float cos_i = std::fmax(-dot(d, n), 0.0f);
    const float fresnel = 0.02f + 0.98f * std::pow(1 - cos_i, 5.0f);

    // Mirror about the far shore line so the hills stand on their reflections.
    const float raz = std::atan2(r.z, r.x);
    const Rgb reflected = above_water(raz, std::asin(r.y) + 2 * shore(az));
    // Deep water is dark teal; near the meadow the stony bottom shows through, greened by
    // the water above it.
    Rgb body = {0.014f, 0.045f, 0.045f};
    const float shallow = std::exp(inland / 1.5f);
    const float stones = fbm({px * 2.5f, 6.1f, pz * 2.5f}, octaves_for(2.5f, footprint, 4), 65);
    const Rgb bottom = Rgb{0.075f, 0.085f, 0.055f} * ground_light * (0.8f + 0.4f * stones * detail);
    body = mix(body, bottom, 0.9f * shallow);
    Rgb water = mix(body, reflected, fresnel);
    return mix(water, haze_colour(az), 1 - std::exp(-dist / 4000.0f));
}

Rgb Painter::radiance(float az, float el) const {
    return el >= shore(az) ? above_water(az, el) : below_horizon(az, el);
}

// Filmic curve (a fit of ACES) from linear light to display values 0..1.
float tone(float v) {
    v *= 0.85f;
    return clamp01((v * (2.51f * v + 0.03f)) / (v * (2.43f * v + 0.59f) + 0.14f));
}

float to_srgb(float v) {
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}

} // namespace

Image render_panorama(int size) {
    Image img(size, size);
    const Painter painter{kPi / float(size)};
    const int samples = 3; // per side of a pixel

    // Each pole row collapses to one point on the sphere: paint it, and a few degrees
    // around it, in one colour.
    const Rgb zenith = painter.radiance(0, kPi / 2);
    const Rgb nadir = painter.radiance(0, -kPi / 2);

    std::atomic<int> next_row{0};
    auto work = [&] {
        for (int y; (y = next_row++) < size;) {
            for (int x = 0; x < size; ++x) {
                Rgb sum;
                for (int sy = 0; sy < samples; ++sy) {
                    for (int sx = 0; sx < samples; ++sx) {
                        const float az = 2 * kPi * (x + (sx + 0.5f) / samples) / size;
                        const float el = kPi / 2 - kPi * (y + (sy + 0.5f) / samples) / size;
                        Rgb c = painter.radiance(az, el);
                        c = mix(c, zenith, smoothstep(84 * kDeg, 88.5f * kDeg, el));
                        c = mix(c, nadir, smoothstep(-84 * kDeg, -88.5f * kDeg, el));
                        sum = sum + Rgb{tone(c.r), tone(c.g), tone(c.b)};
                    }
                }
                sum = sum * (1.0f / (samples * samples));
                // Triangular dither against banding in the smooth sky; none at the poles.
                const float el = kPi / 2 - kPi * (y + 0.5f) / size;
                const std::uint32_t h = hash3(x, y, 0, 99);
                const float dither = (unit(h) + unit(hash32(h)) - 1) / 255.0f *
                                     (1 - smoothstep(80 * kDeg, 85 * kDeg, std::fabs(el)));
                img.set(
                    x, y,
                    {to_srgb(sum.r) + dither, to_srgb(sum.g) + dither, to_srgb(sum.b) + dither});
            }
        }
    };
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < n; ++i) threads.emplace_back(work);
    for (auto& t : threads) t.join();
    return img;
}

} // namespace tools
