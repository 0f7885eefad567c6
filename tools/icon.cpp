// The window icon: a monitor on a stand, showing a small mountain lake.
#include "images.h"

#include <algorithm>
#include <cmath>

namespace tools {
namespace {

bool in_round_rect(float x, float y, float x0, float y0, float x1, float y1, float r) {
    return round_rect_distance(x, y, x0, y0, x1, y1, r) <= 0;
}

// The picture on the screen, in icon coordinates; the screen spans x 6..42, y 8..32.
Rgb screen(float x, float y) {
    constexpr float horizon = 22.5f;
    if (y > 27.5f + 1.2f * std::sin(x * 0.35f)) // meadow in front
        return mix(rgb8(96, 168, 70), rgb8(52, 120, 44), std::clamp((y - 27) / 5, 0.0f, 1.0f));

    // Mountains: the highest of a few straight-sided peaks, lit from the sun on the right.
    struct Peak {
        float x, height, slope;
    };
    static const Peak peaks[] = {{11, 8, 1.0f}, {20, 11.5f, 1.1f}, {29, 8.5f, 0.9f}, {38, 6, 0.8f}};
    auto ridge = [](float px, bool* sunny) {
        float h = 0;
        for (const Peak& p : peaks) {
            const float ph = p.height - std::fabs(px - p.x) * p.slope;
            if (ph > h) {
                h = ph;
                if (sunny) *sunny = px > p.x;
            }
        }
        return h;
    };
    if (y < horizon) {
        bool sunny = false;
        const float h = ridge(x, &sunny);
        if (y > horizon - h) {
            if (y < horizon - h + 2.2f && h > 7)
                return sunny ? rgb8(250, 250, 252) : rgb8(205, 214, 232);
            return sunny ? rgb8(132, 144, 174) : rgb8(96, 108, 142);
        }
        if (std::hypot(x - 34.5f, y - 13) < 2.6f) return rgb8(255, 238, 160); // the sun
        const float t = (y - 8) / (horizon - 8);
        return mix(rgb8(52, 112, 204), rgb8(176, 208, 240), t);
    }
    // The lake mirrors the mountains, a shade darker.
    const float mirrored = 2 * horizon - y;
    const float h = ridge(x, nullptr);
    if (mirrored > horizon - h) return rgb8(76, 96, 138);
    return mix(rgb8(120, 160, 214), rgb8(54, 104, 170), (y - horizon) / 5);
}

Rgb icon_colour(float x, float y) {
    // Monitor bezel with the screen set into it.
    if (in_round_rect(x, y, 6, 8, 42, 32, 0.5f)) {
        Rgb c = screen(x, y);
        if (x - y > 6 && x - y < 16) c = mix(c, rgb8(255, 255, 255), 0.10f); // glare
        return c;
    }
    if (in_round_rect(x, y, 3, 5, 45, 35, 3)) {
        const Rgb edge = rgb8(150, 156, 168);
        if (!in_round_rect(x, y, 3.8f, 5.8f, 44.2f, 34.2f, 2.3f)) return edge;
        return mix(rgb8(82, 88, 100), rgb8(40, 43, 50), (y - 5) / 30);
    }
    // Stand: a neck and a flat base.
    if (x > 20.5f && x < 27.5f && y > 35 && y < 40.5f)
        return mix(rgb8(96, 100, 110), rgb8(62, 66, 74), (x - 20.5f) / 7);
    if (in_round_rect(x, y, 11, 40, 37, 44, 1.8f))
        return y < 41 ? rgb8(150, 156, 168) : rgb8(70, 74, 84);
    // Background, with a soft shadow under the base.
    const float shade =
        std::exp(-std::pow((x - 24) / 15, 2.0f) - std::pow((y - 44.5f) / 1.6f, 2.0f));
    return mix(rgb8(212, 208, 200), rgb8(150, 146, 140), 0.6f * shade);
}

} // namespace

Image make_icon() {
    constexpr int kSize = 48, kSub = 4;
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Rgb sum;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                    sum = sum + icon_colour(x + (sx + 0.5f) / kSub, y + (sy + 0.5f) / kSub);
            img.set(x, y, sum * (1.0f / (kSub * kSub)));
        }
    return img;
}

} // namespace tools
