#include "platform/gl/gdi.h"

#include "platform/win/visual.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

#include <GL/glx.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

namespace platform::gl {
namespace {

struct Configs {
    GLXFBConfig* list = nullptr;
    int count = 0;
};

bool has_glx() {
    static int answer = -1;
    if (answer < 0) {
        int error_base = 0, event_base = 0;
        answer = glXQueryExtension(x::display(), &error_base, &event_base) ? 1 : 0;
    }
    return answer == 1;
}

const Configs& configs() {
    static Configs c;
    static bool done = false;
    if (!done) {
        done = true;
        if (has_glx()) c.list = glXGetFBConfigs(x::display(), x::screen(), &c.count);
        if (!c.list) c.count = 0;
    }
    return c;
}

int attribute(GLXFBConfig config, int name) {
    int value = 0;
    glXGetFBConfigAttrib(x::display(), config, name, &value);
    return value;
}

// How far a configuration lies from the request; lower is closer, INT_MAX unusable.
int distance(GLXFBConfig config, const PIXELFORMATDESCRIPTOR& pfd) {
    if (!(attribute(config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT)) return INT_MAX;
    if (!attribute(config, GLX_VISUAL_ID)) return INT_MAX;
    bool rgba = attribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT;
    int score = 0;
    if (rgba != (pfd.iPixelType == PFD_TYPE_RGBA)) score += 1 << 20;
    bool double_buffer = attribute(config, GLX_DOUBLEBUFFER);
    if (double_buffer != bool(pfd.dwFlags & PFD_DOUBLEBUFFER)) score += 1 << 16;
    int colour = attribute(config, GLX_RED_SIZE) + attribute(config, GLX_GREEN_SIZE) +
                 attribute(config, GLX_BLUE_SIZE);
    int depth = attribute(config, GLX_DEPTH_SIZE);
    auto miss = [](int have, int want) { return have < want ? 64 * (want - have) : have - want; };
    score += 256 * miss(colour, pfd.cColorBits) + 16 * miss(depth, pfd.cDepthBits);
    score += attribute(config, GLX_STENCIL_SIZE) + attribute(config, GLX_ACCUM_RED_SIZE);
    score += attribute(config, GLX_SAMPLES) * 4;
    return score;
}

// The 1-based index of a configuration in the display's list; 0 when it is not there.
int index_of(GLXFBConfig config) {
    const Configs& c = configs();
    for (int i = 0; i < c.count; ++i)
        if (c.list[i] == config) return i + 1;
    return 0;
}

// The closest of `candidates` (1-based indices) to the request: 0 when none is usable.
int closest(const std::vector<int>& candidates, const PIXELFORMATDESCRIPTOR& pfd) {
    const Configs& c = configs();
    int best = 0, best_distance = INT_MAX;
    for (int index : candidates) {
        int d = distance(c.list[index - 1], pfd);
        if (d < best_distance) {
            best_distance = d;
            best = index;
        }
    }
    return best;
}

// GLX's own choice among the configurations that meet the request in full: usable for a
// window, of the pixel type and buffering asked for, with at least the colour and depth
// bits asked for. 0 when none meets the request.
//
// GLX sorts the fewest samples and the closest colour first, but the deepest depth buffer
// first and, within one depth, the fewest stencil bits first. So the first matches whose
// depth is the one asked for (else the shallowest there is) are measured, by our own
// measure, and the nearest taken. Each attribute read costs a walk through the display's
// whole list, which is why the matches are not all measured.
int chosen_by_glx(const PIXELFORMATDESCRIPTOR& pfd) {
    if (!has_glx()) return 0;
    const int channel = (pfd.cColorBits + 2) / 3;
    const bool rgba = pfd.iPixelType == PFD_TYPE_RGBA;
    const int request[] = {GLX_X_RENDERABLE,
                           True,
                           GLX_DRAWABLE_TYPE,
                           GLX_WINDOW_BIT,
                           GLX_RENDER_TYPE,
                           rgba ? GLX_RGBA_BIT : GLX_COLOR_INDEX_BIT,
                           GLX_DOUBLEBUFFER,
                           (pfd.dwFlags & PFD_DOUBLEBUFFER) ? True : False,
                           rgba ? GLX_RED_SIZE : GLX_BUFFER_SIZE,
                           rgba ? channel : pfd.cColorBits,
                           GLX_GREEN_SIZE,
                           rgba ? channel : 0,
                           GLX_BLUE_SIZE,
                           rgba ? channel : 0,
                           GLX_DEPTH_SIZE,
                           pfd.cDepthBits,
                           None};
    int count = 0;
    GLXFBConfig* matches = glXChooseFBConfig(x::display(), x::screen(), request, &count);
    if (!matches) return 0;
    int first = -1; // the first match of the depth asked for, else of the shallowest depth
    int shallowest = INT_MAX;
    for (int i = 0; i < count; ++i) {
        int depth = attribute(matches[i], GLX_DEPTH_SIZE);
        if (depth < shallowest) {
            shallowest = depth;
            first = i;
        }
        if (depth == pfd.cDepthBits) break;
    }
    constexpr int kMeasured = 4;
    std::vector<int> candidates;
    for (int i = first; i >= 0 && i < count && int(candidates.size()) < kMeasured; ++i)
        if (int index = index_of(matches[i])) candidates.push_back(index);
    XFree(matches);
    return closest(candidates, pfd);
}

// The request's fields that the choice depends on.
using RequestKey = std::tuple<BYTE, bool, BYTE, BYTE>;

RequestKey key_of(const PIXELFORMATDESCRIPTOR& pfd) {
    return {pfd.iPixelType, (pfd.dwFlags & PFD_DOUBLEBUFFER) != 0, pfd.cColorBits, pfd.cDepthBits};
}

struct Surface {
    int format = 0; // 1-based; 0 while none is set
    bool double_buffered = false;
    HGLRC current = 0;
};

std::map<HDC, Surface> g_surfaces;
std::map<HGLRC, GLXContext> g_contexts;
HGLRC g_next_context = 1;

} // namespace

// The request of the program's drawing surface, which windows made for OpenGL are given.
int standard_format() {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 24;
    return ChoosePixelFormat(0, &pfd);
}

} // namespace platform::gl

namespace platform::win {

VisualChoice gl_visual() {
    static VisualChoice choice;
    static bool done = false;
    if (done) return choice;
    done = true;
    choice = default_visual();
    int format = gl::standard_format();
    if (!format) return choice;
    XVisualInfo* info = glXGetVisualFromFBConfig(x::display(), gl::configs().list[format - 1]);
    if (!info) return choice;
    choice.visual = info->visual;
    choice.depth = info->depth;
    choice.colormap = XCreateColormap(x::display(), x::root(), info->visual, AllocNone);
    XFree(info);
    return choice;
}

} // namespace platform::win

using namespace platform;
using namespace platform::gl;

// Asks GLX for the configurations that meet the request in full; only when there are none is
// every configuration measured against it. The answer is kept for the next asking.
int ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* pfd) {
    if (!pfd) return 0;
    static std::map<RequestKey, int> answers;
    auto [it, is_new] = answers.try_emplace(key_of(*pfd), 0);
    if (!is_new) return it->second;
    int best = chosen_by_glx(*pfd);
    if (!best) {
        std::vector<int> all(static_cast<std::size_t>(configs().count));
        std::iota(all.begin(), all.end(), 1);
        best = closest(all, *pfd);
    }
    it->second = best;
    return best;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    if (!win::is_our_window(dc) || format < 1 || format > configs().count) return FALSE;
    Surface& s = g_surfaces[dc];
    if (s.format) return FALSE; // a window's pixel format is set once
    s.format = format;
    s.double_buffered = attribute(configs().list[format - 1], GLX_DOUBLEBUFFER);
    return TRUE;
}

int GetPixelFormat(HDC dc) {
    auto it = g_surfaces.find(dc);
    return it == g_surfaces.end() ? 0 : it->second.format;
}

int DescribePixelFormat(HDC, int format, UINT size, PIXELFORMATDESCRIPTOR* pfd) {
    const Configs& c = configs();
    if (format < 1 || format > c.count) return 0;
    if (pfd && size >= sizeof(PIXELFORMATDESCRIPTOR)) {
        GLXFBConfig config = c.list[format - 1];
        *pfd = PIXELFORMATDESCRIPTOR{};
        pfd->nSize = sizeof *pfd;
        pfd->nVersion = 1;
        pfd->dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW;
        if (attribute(config, GLX_DOUBLEBUFFER)) pfd->dwFlags |= PFD_DOUBLEBUFFER;
        bool rgba = attribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT;
        pfd->iPixelType = rgba ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
        pfd->cRedBits = static_cast<BYTE>(attribute(config, GLX_RED_SIZE));
        pfd->cGreenBits = static_cast<BYTE>(attribute(config, GLX_GREEN_SIZE));
        pfd->cBlueBits = static_cast<BYTE>(attribute(config, GLX_BLUE_SIZE));
        pfd->cAlphaBits = static_cast<BYTE>(attribute(config, GLX_ALPHA_SIZE));
        pfd->cColorBits = static_cast<BYTE>(pfd->cRedBits + pfd->cGreenBits + pfd->cBlueBits);
        pfd->cDepthBits = static_cast<BYTE>(attribute(config, GLX_DEPTH_SIZE));
        pfd->cStencilBits = static_cast<BYTE>(attribute(config, GLX_STENCIL_SIZE));
        pfd->iLayerType = PFD_MAIN_PLANE;
    }
    return c.count;
}

HGLRC wglCreateContext(HDC dc) {
    int format = GetPixelFormat(dc);
    if (!format) return 0;
    x::ErrorTrap trap;
    GLXContext ctx =
        glXCreateNewContext(x::display(), configs().list[format - 1], GLX_RGBA_TYPE, nullptr, True);
    if (trap.failed() || !ctx) return 0;
    HGLRC h = g_next_context++;
    g_contexts[h] = ctx;
    return h;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    if (!context) {
        glXMakeCurrent(x::display(), None, nullptr);
        for (auto& [id, s] : g_surfaces) s.current = 0;
        return TRUE;
    }
    auto it = g_contexts.find(context);
    if (it == g_contexts.end() || !GetPixelFormat(dc)) return FALSE;
    x::ErrorTrap trap;
    Bool ok = glXMakeCurrent(x::display(), win::to_xid(dc), it->second);
    if (!ok || trap.failed()) return FALSE;
    for (auto& [id, s] : g_surfaces) s.current = 0;
    g_surfaces[dc].current = context;
    return TRUE;
}

BOOL SwapBuffers(HDC dc) {
    auto it = g_surfaces.find(dc);
    if (it == g_surfaces.end() || !it->second.current || !win::is_our_window(dc)) return FALSE;
    // A double-buffered swap puts a whole frame on the window: damage reported before it
    // needs no repaint.
    if (it->second.double_buffered)
        win::find_record(dc)->frame_shown_at = NextRequest(x::display());
    glXSwapBuffers(x::display(), win::to_xid(dc));
    return TRUE;
}

namespace {
std::map<HPALETTE, LOGPALETTE> g_palettes;
std::map<HDC, HPALETTE> g_selected;
HPALETTE g_next_palette = 1;
} // namespace

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return 0;
    HPALETTE h = g_next_palette++;
    g_palettes[h] = *palette;
    return h;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    if (!g_palettes.count(palette)) return 0;
    HPALETTE old = g_selected.count(dc) ? g_selected[dc] : 0;
    g_selected[dc] = palette;
    return old;
}

// True-colour visuals have no palette to realise: no entry needs mapping.
UINT RealizePalette(HDC dc) {
    return g_selected.count(dc) ? 0 : static_cast<UINT>(-1);
}
