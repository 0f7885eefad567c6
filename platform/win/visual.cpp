#include "platform/win/visual.h"

namespace platform::win {

VisualChoice default_visual() {
    Display* d = x::display();
    return {DefaultVisual(d, x::screen()), DefaultDepth(d, x::screen()),
            DefaultColormap(d, x::screen())};
}

unsigned long pixel_of(Visual* visual, std::uint32_t rgb) {
    auto place = [](unsigned long mask, unsigned value) {
        if (!mask) return 0UL;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        int bits = 0;
        while ((mask >> (shift + bits)) & 1) ++bits;
        unsigned long v = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                    : static_cast<unsigned long>(value) >> (8 - bits);
        return (v << shift) & mask;
    };
    return place(visual->red_mask, (rgb >> 16) & 0xFF) |
           place(visual->green_mask, (rgb >> 8) & 0xFF) | place(visual->blue_mask, rgb & 0xFF);
}

} // namespace platform::win
