#include "platform/win/display.h"
#include "platform/win/user32.h"
#include "viewer/form1.h"
#include "viewer/gl_declarations.h"
#include "viewer/view_arithmetic.h"

namespace viewer {
namespace {

// The count at which the pan cycle starts over, and where it starts over from.
constexpr std::int32_t kWrapAt = 3500;
constexpr std::int32_t kWrapTo = 300;

enum class Field { fov, rot_x, rot_y };

// One row of the tour: within `from`..`to` idle ticks (both inclusive), `field` changes by
// `step` at every tick.
struct TourRow {
    std::int32_t from;
    std::int32_t to;
    Field field;
    double step;
};

constexpr TourRow kTour[] = {
    {250, 275, Field::fov, 0.6},      {275, 300, Field::fov, -0.6},
    {300, 600, Field::rot_y, -0.2},   {600, 900, Field::rot_x, -0.2},
    {900, 1200, Field::rot_y, 0.1},   {1200, 1500, Field::rot_y, 0.1},
    {1500, 1800, Field::rot_x, -0.2}, {1800, 2100, Field::rot_x, -0.1},
    {2100, 2400, Field::rot_y, 0.2},  {2400, 2900, Field::rot_x, 0.4},
    {2900, 3500, Field::rot_y, 0.4},
};

// The zoom rows move the field of view by one whole degree, within its bounds, and redraw
// everything; the pan rows turn the view and replay the sphere.
void apply(Form1& f, const TourRow& row) {
    if (row.field == Field::fov) {
        f.view_fov = step_fov(f.view_fov, row.step);
        f.full_redraw();
        return;
    }
    float& angle = row.field == Field::rot_x ? f.rot_x : f.rot_y;
    angle = add_single(angle, row.step);
    f.short_redraw();
}

} // namespace

// Keeps the focus on the drawing surface, counts the idle tick, ends the program once
// another window has become active, and advances the automatic tour.
void Form1::Timer1_Timer() {
    Picture1.SetFocus();
    ++idle_ticks;

    HWND active = GetActiveWindow();
    if (gl_deklarace::first_active_window == 0)
        gl_deklarace::first_active_window = active;
    else if (active != gl_deklarace::first_active_window)
        platform::end_process(0);

    for (const TourRow& row : kTour)
        if (idle_ticks >= row.from && idle_ticks <= row.to) apply(*this, row);

    if (idle_ticks >= kWrapAt) idle_ticks = kWrapTo;
}

} // namespace viewer
