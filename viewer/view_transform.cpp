#include "platform/gl/gdi.h"
#include "viewer/form1.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

namespace viewer {

namespace {

// The model-view matrix holds only the sphere's rotation and scale: X last, so the tilt is
// always about the screen's horizontal axis.
void set_model_view(const Form1& f) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(f.rot_x, 1, 0, 0);
    glRotatef(f.rot_y, 0, 1, 0);
    glRotatef(f.rot_z, 0, 0, 1);
    glScalef(f.view_scale, f.view_scale, f.view_scale);
}

} // namespace

// The model-view matrix, then a repaint.
void Form1::otoc() {
    set_model_view(*this);
    Picture1_Paint();
}

// The viewport and the projection.
void Form1::Pohled() {
    float width = Picture1.ScaleWidth();
    float height = Picture1.ScaleHeight();
    glViewport(0, 0, static_cast<GLsizei>(std::nearbyint(width)),
               static_cast<GLsizei>(std::nearbyint(height)));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    kamera();
}

// Perspective and camera, multiplied onto the current matrix. A surface without width or
// height has no aspect ratio: the perspective is left out until a proper size comes.
void Form1::kamera() {
    float width = Picture1.ScaleWidth();
    float height = Picture1.ScaleHeight();
    if (width > 0 && height > 0)
        gluPerspective(static_cast<double>(view_fov),
                       static_cast<double>(width) / static_cast<double>(height), 1.0, 100000.0);
    gluLookAt(eye_x, eye_y, eye_z, centre_x, centre_y, centre_z, 0, 1, 0);
}

// Replays display list 1, which clears and draws the sphere.
void Form1::short_redraw() {
    set_model_view(*this);
    glCallList(1);
    SwapBuffers(Picture1.hDC());
}

void Form1::full_redraw() {
    otoc();
    Pohled();
    Picture1_Paint();
}

} // namespace viewer
