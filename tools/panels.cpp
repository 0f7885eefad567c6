// The quality notice banners and the key map panel.
#include "images.h"
#include "text.h"

#include <string>
#include <vector>

namespace tools {
namespace {

// Text and frame colours shared by the banners and the help panel.
const Rgb kWhite = rgb8(246, 248, 252);
const Rgb kSoft = rgb8(200, 212, 232);
const Rgb kYellow = rgb8(255, 214, 90);
const Rgb kFrame = rgb8(150, 172, 212);

// Row y gets the top colour mixed by y/(span-1), capped at 1, so rows from span-1 down are plain
// bottom colour; the help panel passes 241 so its fade ends where its shown part ends.
void fill_vertical_gradient(Image& img, Rgb top, Rgb bottom, int span) {
    for (int y = 0; y < img.height; ++y) {
        const Rgb c = mix(top, bottom, std::min(1.0f, float(y) / float(span - 1)));
        for (int x = 0; x < img.width; ++x) img.set(x, y, c);
    }
}

// Draws a one-pixel outline set inset pixels in from every edge.
void frame(Image& img, int inset, Rgb c) {
    for (int x = inset; x < img.width - inset; ++x) {
        img.set(x, inset, c);
        img.set(x, img.height - 1 - inset, c);
    }
    for (int y = inset; y < img.height - inset; ++y) {
        img.set(inset, y, c);
        img.set(img.width - 1 - inset, y, c);
    }
}

// A yellow warning triangle with rounded corners and a dark exclamation mark.
void warning_sign(Image& img, float cx, float cy, float size, const Font& bold) {
    // A height of 0.87 of the side is close to that of an equilateral triangle; size 42 at cy 41
    // gives h 36.54, an apex near y 22.7 and a base near 59.3.
    const float h = size * 0.87f;
    const float top = cy - h / 2, bottom = cy + h / 2;
    const int ss = 4; // subsamples per side
    // Each pixel of the bounding box, plus a two-pixel margin, is tested at 4×4 subsamples; its
    // coverage is the share inside the triangle, whose half-width grows linearly from 0 at the
    // apex to size/2 at the base.
    for (int y = int(top) - 2; y <= int(bottom) + 2; ++y) {
        for (int x = int(cx - size / 2) - 2; x <= int(cx + size / 2) + 2; ++x) {
            int inside = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const float px = x + (sx + 0.5f) / ss, py = y + (sy + 0.5f) / ss;
                    const float t = (py - top) / h; // 0 at the apex, 1 at the base
                    if (t < 0 || t > 1) continue;
                    if (std::fabs(px - cx) <= t * size / 2) ++inside;
                }
            img.blend(x, y, kYellow, float(inside) / (ss * ss));
        }
    }
    const int w = bold.width("!");
    // The mark is centred on cx, nudged one pixel right, with its baseline 4 pixels above the
    // base.
    bold.draw(img, int(cx) - w / 2 + 1, int(bottom) - 4, "!", rgb8(30, 30, 40));
}

} // namespace

Image make_banner(Quality q) {
    const bool low = q == Quality::low;
    // 610×80 is the size the viewer test looks for when it finds the banners.
    Image img(610, 80);
    fill_vertical_gradient(img, rgb8(30, 48, 84), rgb8(14, 24, 48), img.height);
    // A dark outer edge plus a lighter line two pixels in.
    frame(img, 0, rgb8(8, 14, 30));
    frame(img, 2, kFrame);

    const Font bold_big(kBoldPath, 26);
    warning_sign(img, 36, 41, 42, bold_big);

    const Font bold(kBoldPath, 12);
    const Font regular(kSansPath, 12);
    const int x = 72;
    // draw returns the x after the text, so the coloured quality word follows on the same
    // baseline.
    int at = bold.draw(img, x, 20, "Panorama ", kWhite);
    at = bold.draw(img, at, 20, low ? "DÜŞÜK" : "ORTA", kYellow);
    bold.draw(img, at, 20, " kalitede gösteriliyor.", kWhite);
    regular.draw(img, x, 35, "Ekran kartınız yüksek kaliteli OpenGL desteklemiyor olabilir.",
                 kSoft);
    at = bold.draw(img, x, 55, "The panorama runs in ", kWhite);
    at = bold.draw(img, at, 55, low ? "LOW" : "MEDIUM", kYellow);
    bold.draw(img, at, 55, " quality.", kWhite);
    regular.draw(img, x, 70, "Your graphics card may not support high-quality OpenGL.", kSoft);
    return img;
}

Image make_help_panel() {
    // Some views show only the top 241 rows and the left 645 columns, so everything that
    // matters stays inside that part; the rest is plain background.
    constexpr int kShownWidth = 645;
    Image img(650, 286);
    fill_vertical_gradient(img, rgb8(28, 44, 78), rgb8(12, 20, 40), 241);

    const Font title(kBoldPath, 17);
    const Font bold(kBoldPath, 12);
    const Font regular(kSansPath, 12);
    const Font cap_font(kBoldPath, 11);

    int at = title.draw(img, 16, 27, "Tobrenza", kWhite);
    at = title.draw(img, at, 27, " – ", kSoft);
    at = title.draw(img, at, 27, "Tuşlar", kYellow);
    at = title.draw(img, at, 27, " / ", kSoft);
    title.draw(img, at, 27, "Keys", kYellow);
    for (int x = 14; x < kShownWidth - 14; ++x) img.set(x, 37, rgb8(96, 120, 164));

    struct Row {
        std::vector<std::string> keys; // key caps, joined by `joint`
        std::string joint;
        std::string turkish, english;
    };
    const std::vector<Row> rows = {
        {{"F1"}, "", "Yardımı göster", "Show help"},
        {{"F9"}, "", "Yardımı gizle", "Hide help"},
        {{"F2"}, "", "En geniş görüş", "Widest view"},
        {{"F10", "Esc"}, "/", "Çıkış (Esc: yardım açıkken)", "Exit (Esc: while help is shown)"},
        {{"←", "→", "↑", "↓"}, "", "Döndür", "Turn"},
        {{"Page Up", "Page Down"}, "/", "Yakınlaş / Uzaklaş", "Zoom in / out"},
        {{"Home", "End"}, "/", "Büyüt / Küçült", "Scale up / down"},
        {{"F3"}, "", "Işık kapalı", "Lighting off"},
        {{"F4", "F8"}, "–", "Renkli ışık", "Coloured lighting"},
    };
    const int key_x = 18, turkish_x = 200, english_x = 412, step = 18;
    int baseline = 56;
    // The nine rows get baselines 56, 74, and so on up to 200; after the loop, baseline is 218, so
    // the closing rule lands at 211 and the mouse line at 227, both inside the 241 shown rows.
    for (std::size_t i = 0; i < rows.size(); ++i, baseline += step) {
        // Every other row, starting with the first, gets a darker stripe behind it.
        if (i % 2 == 0)
            fill_round_rect(img, 12, float(baseline - 13), kShownWidth - 12, float(baseline + 5), 3,
                            rgb8(40, 60, 100));
        int x = key_x;
        for (std::size_t k = 0; k < rows[i].keys.size(); ++k) {
            // With a joint, the separator is drawn with 3 pixels on either side; without one, the
            // caps are simply 3 pixels apart.
            if (k > 0 && !rows[i].joint.empty()) {
                x = regular.draw(img, x + 3, baseline, rows[i].joint, kSoft) + 3;
            } else if (k > 0) {
                x += 3;
            }
            const std::string& key = rows[i].keys[k];
            // A cap is the text width plus 10 pixels of padding, and never narrower than 18.
            const int w = std::max(cap_font.width(key) + 10, 18);
            // A light rounded rectangle under a darker one inset by a pixel leaves a one-pixel
            // light border.
            fill_round_rect(img, float(x), float(baseline - 12), float(x + w), float(baseline + 4),
                            3, rgb8(176, 192, 222));
            fill_round_rect(img, float(x + 1), float(baseline - 11), float(x + w - 1),
                            float(baseline + 3), 2.5f, rgb8(58, 78, 118));
            cap_font.draw(img, x + (w - cap_font.width(key)) / 2, baseline - 1, key, kWhite);
            x += w;
        }
        regular.draw(img, turkish_x, baseline, rows[i].turkish, kWhite);
        regular.draw(img, english_x, baseline, rows[i].english, kSoft);
    }

    for (int x = 14; x < kShownWidth - 14; ++x) img.set(x, baseline - 7, rgb8(96, 120, 164));
    const int mouse_y = baseline + 9;
    at = bold.draw(img, key_x, mouse_y, "Fare: ", kYellow);
    at = regular.draw(img, at, mouse_y, "etrafa bak, tekerlek: yakınlaş", kWhite);
    at = bold.draw(img, at + 14, mouse_y, "Mouse: ", kYellow);
    regular.draw(img, at, mouse_y, "look around, wheel: zoom", kSoft);
    return img;
}

} // namespace tools
