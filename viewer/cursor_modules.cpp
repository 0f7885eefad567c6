/*
 * Global cursor helpers: fare keeps one sampled point that read_cursor_pos refreshes, fare_ogren
 * reads single axes, and fare_goster_gizle hides or shows the cursor.
 */
#include "viewer/cursor_modules.h"

#include "platform/win/user32.h"

namespace fare {

POINT cursor_point;

void read_cursor_pos() {
    GetCursorPos(&cursor_point);
}

void move_cursor_to(std::int32_t x, std::int32_t y) {
    SetCursorPos(x, y);
}

} // namespace fare

namespace fare_ogren {

POINT probe_point;
std::int32_t probe_result = 0;

std::int32_t cursor_x() {
    // Each axis call takes its own sample into the shared probe_point, so x and y may come from
    // different moments.
    probe_result = GetCursorPos(&probe_point);
    return probe_point.x;
}

std::int32_t cursor_y() {
    probe_result = GetCursorPos(&probe_point);
    return probe_point.y;
}

} // namespace fare_ogren

namespace fare_goster_gizle {

void cursor_hide() {
    ShowCursor(FALSE);
}
void cursor_show() {
    ShowCursor(TRUE);
}

} // namespace fare_goster_gizle
