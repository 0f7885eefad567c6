#include "platform/gl/gdi.h"
#include "viewer/form1.h"
#include "viewer/gl_init.h"

#include <GL/gl.h>
#include <exception>

namespace viewer {

// Prepares OpenGL drawing on the drawing surface and loads the panorama texture. A failure
// raised on the way shows the set-up error box and ends the program.
void Form1::opengl_ayarlar1() {
    try {
        if (view_scale == 0) view_scale = 0.6f;
        rot_x = 0;
        rot_y = 0;
        rot_z = 0;
        select_pixel_format(Picture1.hDC());
        HGLRC context = wglCreateContext(Picture1.hDC());
        wglMakeCurrent(Picture1.hDC(), context);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glShadeModel(GL_FLAT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        LoadGLTextures();
    } catch (const std::exception&) {
        report_setup_error();
    }
}

} // namespace viewer
