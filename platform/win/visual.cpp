/*
 * Turns 0xRRGGBB colours into pixels for our windows. On a TrueColor visual each 8-bit channel is
 * scaled into its mask's bit field. Otherwise a colormap cell is allocated and cached by colormap
 * and colour, and the nearest existing cell is used when allocation fails. default_visual reads
 * the screen's default visual, depth and colormap.
 */
#include "platform/win/visual.h"

#include <map>
#include <utility>
#include <vector>

namespace platform::win {
namespace {

unsigned long field_pixel(const Visual* visual, std::uint32_t rgb) {
    auto place = [](unsigned long mask, unsigned value) {
        if (!mask) return 0UL;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        int bits = 0;
        while ((mask >> (shift + bits)) & 1) ++bits;
        // Scales the 8-bit channel to the field's width. A 5-bit field at 0xF800 takes 0xFF >> 3 =
        // 0x1F, shifted left by 11 to 0xF800; a 10-bit field takes value << 2.
        unsigned long v = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                    : static_cast<unsigned long>(value) >> (8 - bits);
        return (v << shift) & mask;
    };
    return place(visual->red_mask, (rgb >> 16) & 0xFF) |
           place(visual->green_mask, (rgb >> 8) & 0xFF) | place(visual->blue_mask, rgb & 0xFF);
}

long square(long v) {
    return v * v;
}

// The cell of a full colormap whose colour is nearest to `wanted`, taken as it is.
unsigned long nearest_cell(const VisualChoice& vc, const XColor& wanted) {
    std::vector<XColor> cells(static_cast<std::size_t>(vc.visual->map_entries));
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].pixel = i;
    XQueryColors(x::display(), vc.colormap, cells.data(), static_cast<int>(cells.size()));
    unsigned long best = 0;
    long best_distance = -1;
    for (const XColor& c : cells) {
        long d = square((c.red >> 8) - (wanted.red >> 8)) +
                 square((c.green >> 8) - (wanted.green >> 8)) +
                 square((c.blue >> 8) - (wanted.blue >> 8));
        // Distance is the squared difference of the top 8 bits of each channel. On a tie the cell
        // met first, the lower pixel, is kept.
        if (best_distance < 0 || d < best_distance) {
            best = c.pixel;
            best_distance = d;
        }
    }
    return best;
}

} // namespace

VisualChoice default_visual() {
    Display* d = x::display();
    return {DefaultVisual(d, x::screen()), DefaultDepth(d, x::screen()),
            DefaultColormap(d, x::screen())};
}

bool holds_colour(const Visual* visual) {
    return visual->c_class == TrueColor;
}

unsigned long pixel_of(const VisualChoice& vc, std::uint32_t rgb) {
    if (holds_colour(vc.visual)) return field_pixel(vc.visual, rgb);
    // A cell once given serves every later asking; the server frees it when we disconnect.
    static std::map<std::pair<Colormap, std::uint32_t>, unsigned long> allocated;
    // Only the low 24 bits form the key, so stray high bits in rgb do not cause a second
    // allocation.
    auto key = std::make_pair(vc.colormap, rgb & 0xFFFFFF);
    auto it = allocated.find(key);
    if (it != allocated.end()) return it->second;
    XColor colour{};
    // Multiplying by 257 widens 8 bits to 16 exactly: 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    unsigned long pixel =
        XAllocColor(x::display(), vc.colormap, &colour) ? colour.pixel : nearest_cell(vc, colour);
    allocated.emplace(key, pixel);
    return pixel;
}

} // namespace platform::win
