// The bare reference for the start-up benchmark: only the work that showing the panorama
// cannot do without, written straight on Xlib, GLX and libjpeg-turbo. A full-screen window
// and a rendering context, the 2048×2048 panorama decoded once (into a buffer of the same
// kind that the program decodes into, so that the two meet the same page faults), one
// texture upload, the sphere recorded in a display list while drawn, and one frame; then it
// waits to be ended.
#include "assets/assets.h"
#include "platform/forms/large_buffer.h"
#include "viewer/sphere_geometry.h"

#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio> // before jpeglib.h, which uses FILE
#include <vector>

#include <jpeglib.h>

namespace {

struct GlSink {
    void begin_band() {
        glBegin(GL_QUAD_STRIP);
        glColor3f(1, 1, 1);
    }
    void vertex(const viewer::sphere::Vertex& v) {
        glTexCoord2f(v.s, v.t);
        glVertex3f(v.x, v.y, v.z);
    }
    void end_band() { glEnd(); }
};

// Blue, green, red rows from the bottom up, as the texture upload takes them.
forms::LargeBuffer decode_panorama(int& width, int& height) {
    const assets::Blob jpeg = assets::panorama_large();
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data, static_cast<unsigned long>(jpeg.size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    forms::LargeBuffer pixels(stride * height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * (height - 1 - info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

} // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const int screen = DefaultScreen(d);
    const int request[] = {GLX_X_RENDERABLE,
                           True,
                           GLX_DRAWABLE_TYPE,
                           GLX_WINDOW_BIT,
                           GLX_RENDER_TYPE,
                           GLX_RGBA_BIT,
                           GLX_DOUBLEBUFFER,
                           True,
                           GLX_RED_SIZE,
                           8,
                           GLX_GREEN_SIZE,
                           8,
                           GLX_BLUE_SIZE,
                           8,
                           GLX_DEPTH_SIZE,
                           24,
                           None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(d, screen, request, &count);
    if (!configs || count == 0) return 1;
    XVisualInfo* visual = glXGetVisualFromFBConfig(d, configs[0]);
    const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
    XSetWindowAttributes attrs{};
    attrs.colormap = XCreateColormap(d, RootWindow(d, screen), visual->visual, AllocNone);
    attrs.override_redirect = True;
    attrs.event_mask = ExposureMask;
    Window window =
        XCreateWindow(d, RootWindow(d, screen), 0, 0, w, h, 0, visual->depth, InputOutput,
                      visual->visual, CWColormap | CWOverrideRedirect | CWEventMask, &attrs);
    XMapWindow(d, window);
    GLXContext context = glXCreateNewContext(d, configs[0], GLX_RGBA_TYPE, nullptr, True);
    glXMakeCurrent(d, window, context);

    int tw = 0, th = 0;
    forms::LargeBuffer pixels = decode_panorama(tw, th);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, tw, th, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, pixels.data());
    forms::LargeBuffer().swap(pixels);

    // The viewer's start view: field of view 100, the eye 18 units out on +Z, scale 0.6.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_FLAT);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(100, static_cast<double>(w) / h, 1, 100000);
    gluLookAt(0, 0, 18, 0, 0, 0, 0, 1, 0);
    glMatrixMode(GL_MODELVIEW);
    glScalef(0.6f, 0.6f, 0.6f);
    glNewList(1, GL_COMPILE_AND_EXECUTE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GlSink sink;
    viewer::sphere::emit(sink);
    glEndList();
    glXSwapBuffers(d, window);
    XSync(d, False);

    for (;;) { // until the benchmark ends it
        XEvent e;
        XNextEvent(d, &e);
    }
}
