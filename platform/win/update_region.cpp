/*
 * Keeps, for each window, the exposed rectangles not yet painted. While a WM_PAINT is handled,
 * g_painting points at the region being painted so that paint_clip can report it. The pointer is
 * saved and restored around each send, so a nested paint of another window clips to its own
 * region, and the outer region is in force again afterwards.
 */
#include "platform/win/update_region.h"

#include "platform/win/window.h"

#include <map>
#include <utility>

namespace platform::win {
namespace {

std::map<HWND, std::vector<XRectangle>> g_pending; // gathered, not yet painted

struct Painting {
    HWND window = 0;
    std::vector<XRectangle> region;
};
Painting* g_painting = nullptr; // the WM_PAINT being handled

std::vector<XRectangle> take_pending(HWND h) {
    auto it = g_pending.find(h);
    if (it == g_pending.end()) return {};
    std::vector<XRectangle> region = std::move(it->second);
    g_pending.erase(it);
    return region;
}

} // namespace

void add_to_update_region(HWND h, const XExposeEvent& exposure) {
    g_pending[h].push_back({static_cast<short>(exposure.x), static_cast<short>(exposure.y),
                            static_cast<unsigned short>(exposure.width),
                            static_cast<unsigned short>(exposure.height)});
}

void paint_update_region(HWND h) {
    // The region is taken out before sending, so exposures added while the paint runs are gathered
    // for the next paint and are not lost.
    Painting painting{h, take_pending(h)};
    Painting* outer = std::exchange(g_painting, &painting);
    struct Restore {
        Painting* outer;
        ~Restore() { g_painting = outer; }
    } restore{outer};
    send_message(h, WM_PAINT, 0, 0);
}

void discard_update_region(HWND h) {
    g_pending.erase(h);
}

const std::vector<XRectangle>* paint_clip(HWND h) {
    // A WM_PAINT sent with no exposure gathered has an empty region, which means no clip, so it
    // draws over the whole window.
    if (!g_painting || g_painting->window != h || g_painting->region.empty()) return nullptr;
    return &g_painting->region;
}

} // namespace platform::win
