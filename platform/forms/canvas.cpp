#include "platform/forms/canvas.h"

#include "platform/forms/screen.h"
#include "platform/win/update_region.h"
#include "platform/win/visual.h"
#include "platform/win/window_table.h"

#include <X11/Xft/Xft.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <tuple>
#include <vector>

namespace forms {
namespace {

using platform::win::pixel_of;
namespace x = platform::x;

// A face for drawing on windows whose pixels hold their colour, composited by the server;
// for windows whose pixels name colormap cells (`indexed`), drawn by Xft itself: there the
// server's compositing paints the text's whole box black.
XftFont* open_font(const Font& font, bool indexed = false) {
    static std::map<std::tuple<std::string, float, bool, bool, int, bool>, XftFont*> cache;
    auto key =
        std::make_tuple(font.name, font.size_pt, font.bold, font.italic, font.charset, indexed);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    double pixels = font.size_pt * Screen.logical_dpi() / 72.0;
    // The Turkish character set asks for a face that holds the Turkish letters; with no
    // language the list of properties ends before it.
    const char* lang_key = font.charset == kTurkishCharset ? FC_LANG : nullptr;
    XftFont* f = XftFontOpen(
        x::display(), x::screen(), XFT_FAMILY, XftTypeString, font.name.c_str(), XFT_PIXEL_SIZE,
        XftTypeDouble, pixels, XFT_WEIGHT, XftTypeInteger,
        font.bold ? XFT_WEIGHT_BOLD : XFT_WEIGHT_MEDIUM, XFT_SLANT, XftTypeInteger,
        font.italic ? XFT_SLANT_ITALIC : XFT_SLANT_ROMAN, XFT_ANTIALIAS, XftTypeBool, True,
        XFT_RENDER, XftTypeBool, indexed ? False : True, lang_key, XftTypeString, "tr", nullptr);
    cache.emplace(key, f);
    return f;
}

// Each channel's share of a pixel for every value of that channel, by the visual's own
// colour rule: a picture's pixel is the three shares put together.
struct ChannelShares {
    std::array<unsigned long, 256> red;
    std::array<unsigned long, 256> green;
    std::array<unsigned long, 256> blue;
};

ChannelShares make_shares(const platform::win::VisualChoice& vc) {
    ChannelShares shares;
    for (std::uint32_t value = 0; value < 256; ++value) {
        shares.red[value] = pixel_of(vc, value << 16);
        shares.green[value] = pixel_of(vc, value << 8);
        shares.blue[value] = pixel_of(vc, value);
    }
    return shares;
}

// Writes one row of pixels `Bytes` bytes each, least significant byte first.
template <int Bytes>
void put_row(const ChannelShares& shares, const std::uint8_t* src, int width, char* dst) {
    for (int col = 0; col < width; ++col, src += 3, dst += Bytes) {
        unsigned long pixel = shares.red[src[0]] | shares.green[src[1]] | shares.blue[src[2]];
        for (int b = 0; b < Bytes; ++b) dst[b] = static_cast<char>(pixel >> (8 * b));
    }
}

// Pixels of a screen whose pixels name the cells of a colormap: a picture's colours go to
// the nearest of six levels a channel, 216 colours at most, each cell taken when first used.
class ColourCube {
  public:
    explicit ColourCube(const platform::win::VisualChoice& vc) : vc_(vc) { cells_.fill(kNone); }
    unsigned long pixel(const std::uint8_t* rgb) {
        int r = level(rgb[0]), g = level(rgb[1]), b = level(rgb[2]);
        unsigned long& cell = cells_[static_cast<std::size_t>((r * 6 + g) * 6 + b)];
        if (cell == kNone)
            cell =
                pixel_of(vc_, static_cast<std::uint32_t>((r * 51) << 16 | (g * 51) << 8 | b * 51));
        return cell;
    }

  private:
    static int level(std::uint8_t v) { return (v * 5 + 127) / 255; }
    static constexpr unsigned long kNone = ~0UL;
    platform::win::VisualChoice vc_;
    std::array<unsigned long, 216> cells_;
};

} // namespace

struct Canvas::Impl {
    Window window = 0;
    platform::win::VisualChoice vc;
    GC gc = nullptr;
    XftDraw* draw = nullptr;
    std::vector<XRectangle> clip; // the exposed part while repainting; empty: no clip
};

Canvas::Canvas(HWND window) : impl_(std::make_unique<Impl>()) {
    Display* d = x::display();
    impl_->window = platform::win::to_xid(window);
    XWindowAttributes attrs{};
    x::ErrorTrap trap;
    XGetWindowAttributes(d, impl_->window, &attrs);
    if (trap.failed() || !attrs.visual) {
        impl_->window = 0;
        return;
    }
    impl_->vc = {attrs.visual, attrs.depth, attrs.colormap};
    impl_->gc = XCreateGC(d, impl_->window, 0, nullptr);
    // During a repaint only the exposed part is drawn again: drawing text over its own
    // anti-aliased edges elsewhere would thicken it.
    if (const std::vector<XRectangle>* exposed = platform::win::paint_clip(window)) {
        impl_->clip = *exposed;
        XSetClipRectangles(d, impl_->gc, 0, 0, impl_->clip.data(),
                           static_cast<int>(impl_->clip.size()), Unsorted);
    }
}

Canvas::~Canvas() {
    if (impl_->draw) XftDrawDestroy(impl_->draw);
    if (impl_->gc) XFreeGC(x::display(), impl_->gc);
}

void Canvas::fill(int x, int y, int width, int height, std::uint32_t rgb) {
    if (!impl_->window || width <= 0 || height <= 0) return;
    XSetForeground(x::display(), impl_->gc, pixel_of(impl_->vc, rgb));
    XFillRectangle(x::display(), impl_->window, impl_->gc, x, y, width, height);
}

void Canvas::ellipse(int x, int y, int width, int height, std::uint32_t rgb) {
    if (!impl_->window) return;
    XSetForeground(x::display(), impl_->gc, pixel_of(impl_->vc, rgb));
    XFillArc(x::display(), impl_->window, impl_->gc, x, y, width, height, 0, 360 * 64);
}

void Canvas::line(int x1, int y1, int x2, int y2, int thickness, std::uint32_t rgb) {
    if (!impl_->window) return;
    XSetForeground(x::display(), impl_->gc, pixel_of(impl_->vc, rgb));
    XSetLineAttributes(x::display(), impl_->gc, thickness, LineSolid, CapRound, JoinRound);
    XDrawLine(x::display(), impl_->window, impl_->gc, x1, y1, x2, y2);
}

void Canvas::sunken_border(int x, int y, int width, int height, int thickness) {
    const std::uint32_t shadow = 0x808080, light = 0xFFFFFF, dark = 0x404040, face = 0xD4D0C8;
    for (int i = 0; i < thickness; ++i) {
        std::uint32_t top_left = i == 0 ? shadow : dark;
        std::uint32_t bottom_right = i == 0 ? light : face;
        fill(x + i, y + i, width - 2 * i, 1, top_left);
        fill(x + i, y + i, 1, height - 2 * i, top_left);
        fill(x + i, y + height - 1 - i, width - 2 * i, 1, bottom_right);
        fill(x + width - 1 - i, y + i, 1, height - 2 * i, bottom_right);
    }
}

void Canvas::picture(const StdPicture& picture, int x, int y, int clip_width, int clip_height) {
    if (!impl_->window || clip_width <= 0 || clip_height <= 0) return;
    int w = std::min(picture.width(), clip_width);
    int h = std::min(picture.height(), clip_height);
    if (w <= 0 || h <= 0) return;
    // Xlib picks the bits per pixel of the window's depth and the length of a row.
    XImage* image = XCreateImage(x::display(), impl_->vc.visual, impl_->vc.depth, ZPixmap, 0,
                                 nullptr, w, h, 32, 0);
    if (!image) return;
    std::vector<char> data(static_cast<std::size_t>(image->bytes_per_line) * h);
    image->data = data.data();
    image->byte_order = LSBFirst; // the order put_row writes; Xlib converts for the server
    const auto& rgb = picture.rgb();
    auto source_row = [&](int row) {
        return rgb.data() + static_cast<std::size_t>(row) * picture.width() * 3;
    };
    if (!platform::win::holds_colour(impl_->vc.visual)) {
        ColourCube cube(impl_->vc);
        for (int row = 0; row < h; ++row) {
            const std::uint8_t* src = source_row(row);
            for (int col = 0; col < w; ++col, src += 3) XPutPixel(image, col, row, cube.pixel(src));
        }
    } else {
        const ChannelShares shares = make_shares(impl_->vc);
        for (int row = 0; row < h; ++row) {
            const std::uint8_t* src = source_row(row);
            char* dst = data.data() + static_cast<std::size_t>(row) * image->bytes_per_line;
            switch (image->bits_per_pixel) {
            case 32:
                put_row<4>(shares, src, w, dst);
                break;
            case 24:
                put_row<3>(shares, src, w, dst);
                break;
            case 16:
                put_row<2>(shares, src, w, dst);
                break;
            default: // depths of under 16 bits are left to Xlib
                for (int col = 0; col < w; ++col, src += 3)
                    XPutPixel(image, col, row,
                              shares.red[src[0]] | shares.green[src[1]] | shares.blue[src[2]]);
            }
        }
    }
    XPutImage(x::display(), impl_->window, impl_->gc, image, 0, 0, x, y, w, h);
    image->data = nullptr; // the pixels belong to the vector
    XDestroyImage(image);
}

void Canvas::text(const std::string& utf8, const Font& font, int x, int y, std::uint32_t rgb) {
    if (!impl_->window || utf8.empty()) return;
    XftFont* f = open_font(font, !platform::win::holds_colour(impl_->vc.visual));
    if (!f) return;
    if (!impl_->draw) {
        impl_->draw =
            XftDrawCreate(x::display(), impl_->window, impl_->vc.visual, impl_->vc.colormap);
        if (impl_->draw && !impl_->clip.empty())
            XftDrawSetClipRectangles(impl_->draw, 0, 0, impl_->clip.data(),
                                     static_cast<int>(impl_->clip.size()));
    }
    XRenderColor colour{static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257),
                        static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257),
                        static_cast<unsigned short>((rgb & 0xFF) * 257), 0xFFFF};
    // The pixel is the one every other drawing of this colour uses; a colormap cell stays
    // taken while the letters drawn with it show.
    XftColor xft{pixel_of(impl_->vc, rgb), colour};
    XftDrawStringUtf8(impl_->draw, &xft, f, x, y + f->ascent,
                      reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()));
}

TextSize Canvas::measure(const std::string& utf8, const Font& font) {
    XftFont* f = open_font(font);
    if (!f) return {};
    // Xft gives the advance in 16 bits, which a long text overflows: it is measured in parts
    // short enough for any face, split between characters.
    constexpr std::size_t kPart = 256;
    int width = 0;
    for (std::size_t from = 0; from < utf8.size();) {
        std::size_t to = std::min(utf8.size(), from + kPart);
        while (to < utf8.size() && (static_cast<unsigned char>(utf8[to]) & 0xC0) == 0x80) ++to;
        XGlyphInfo info{};
        XftTextExtentsUtf8(x::display(), f, reinterpret_cast<const FcChar8*>(utf8.data() + from),
                           static_cast<int>(to - from), &info);
        width += info.xOff;
        from = to;
    }
    return {width, f->ascent + f->descent};
}

} // namespace forms
