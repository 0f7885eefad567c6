#include "platform/gl/gdi.h"
#include "viewer/form1.h"
#include "viewer/sphere_geometry.h"

#include <GL/gl.h>

namespace viewer {
namespace {

struct GlSink {
    void begin_band() {
        glBegin(GL_QUAD_STRIP);
        glColor3f(1, 1, 1);
    }
    void vertex(const sphere::Vertex& v) {
        glTexCoord2f(v.s, v.t);
        glVertex3f(v.x, v.y, v.z);
    }
    void end_band() { glEnd(); }
};

} // namespace

// Records display list 1 (a clear, then the sphere) while drawing it, and shows the frame.
void Form1::Picture1_Paint() {
    glNewList(1, GL_COMPILE_AND_EXECUTE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Objekt();
    glEndList();
    SwapBuffers(Picture1.hDC());
}

void Form1::Objekt() {
    GlSink sink;
    sphere::emit(sink);
}

} // namespace viewer
